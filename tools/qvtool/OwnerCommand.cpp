#include <cstdio>
#include <string>

#include "assoc/TorrentAssoc.h"
#include "platform/WindowsVersion.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {

// For support: the Windows version, then per kind who the shell starts and why, tab-separated:
// kind, "choice" (the user's choice in Windows) or "classic" (the classes records) or "none",
// the ProgID chosen, the program path.
int Owner(const Arguments& args) {
  if (!args.empty()) return 2;
  const qv::WindowsVersion version = qv::CurrentWindowsVersion();
  std::printf("windows\t%u.%u.%u\n", version.major, version.minor, version.build);
  for (const bool magnet : {false, true}) {
    const qv::AssociationOwner owner = qv::GetEffectiveOwner(magnet);
    const char* source = !owner.progId.empty() ? "choice" : owner.command.empty() ? "none" : "classic";
    std::printf("%s\t%s\t%s\t%s\n", magnet ? "magnet" : ".torrent", source, owner.progId.c_str(),
                owner.program.c_str());
  }
  return 0;
}

}  // namespace qvtool
