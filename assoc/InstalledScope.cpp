// Which installation a copy of the program belongs to: Setup records each installation's
// folder in its uninstall entry, under the machine's root for all users and under the user's
// for one user, so a take-over started by hand writes where the uninstaller will clean.
#include <string>

#include "assoc/TorrentAssoc.h"
#include "platform/Registry.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

constexpr std::string_view kUninstallEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";

std::string_view WithoutTrailingBackslashes(std::string_view folder) {
  while (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  return folder;
}

// True when the root's entry names the folder; an entry that cannot be read names none.
bool EntryNames(RegRoot root, std::string_view folder) {
  std::string location;
  try {
    TRegistry registry(regaccess::kRead, root);
    if (!registry.OpenKeyReadOnly(kUninstallEntryKey)) return false;
    location = registry.ReadString("InstallLocation");
  } catch (...) {
    return false;  // a value of another type names no folder
  }
  return !location.empty() && SameTextAscii(WithoutTrailingBackslashes(location), folder);
}

}  // namespace

AssocScope InstalledScope(std::string_view exePath) {
  const std::string folder = ExtractFilePath(exePath);
  const std::string_view bare = WithoutTrailingBackslashes(folder);
  const bool machine = EntryNames(RegRoot::LocalMachine, bare);
  const bool user = EntryNames(RegRoot::CurrentUser, bare);
  if (machine == user) return AssocScope::Both;
  return machine ? AssocScope::AllUsers : AssocScope::CurrentUser;
}

}  // namespace qv
