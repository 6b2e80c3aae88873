/*
 * Prints the answer for exactly one argument; the exit code tells only whether the argument count
 * was right (0 or 2).
 */
#include <cstdio>

#include "assoc/TorrentAssoc.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {

int IsMagnet(const Arguments& args) {
  if (args.size() != 1) return 2;
  std::printf("%d\n", qv::IsMagnetURI(args[0]) ? 1 : 0);
  return 0;
}

int Quote(const Arguments& args) {
  if (args.size() != 1) return 2;
  std::printf("%s\n", qv::QuoteArgument(args[0]).c_str());
  return 0;
}

}  // namespace qvtool
