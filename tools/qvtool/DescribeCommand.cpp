/*
 * Prints one description line per path, in argument order; without a path it prints nothing and
 * returns 2.
 */
#include <cstdio>
#include <string>

#include "assoc/AssocExt.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {

int Describe(const Arguments& args) {
  if (args.empty()) return 2;
  for (const std::string& path : args) {
    std::string description;
    qv::GetExeDescription(path, description);
    std::printf("%s\n", description.c_str());
  }
  return 0;
}

}  // namespace qvtool
