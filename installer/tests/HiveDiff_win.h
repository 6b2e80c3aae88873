// The registry's two hives as `regedit /E` exports them, and what changed between two
// exports: for the installer tests, which compare both hives whole before and after.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace qv::test {

// Each key of a hive as its "[key]" line, each value as that line followed by the value's
// (continued lines joined); a line saying why when the export fails.
std::set<std::string> HiveEntries(const std::string& hive, const std::string& exportPath);
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE together.
std::set<std::string> BothHives(const std::string& exportPath);
// The entries one export has and the other has not: "+ " new or changed, "- " gone or changed.
std::vector<std::string> Changes(const std::set<std::string>& before, const std::set<std::string>& after);
// Changes less those that Wine and NSIS make whatever the program does (Wine's font set-up
// and mouse settings, NSIS's deletion of its uninstaller's copy at the next start).
std::vector<std::string> ChangesLeft(const std::set<std::string>& before, const std::set<std::string>& after);

}  // namespace qv::test
