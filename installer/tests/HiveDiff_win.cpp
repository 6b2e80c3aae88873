#include "installer/tests/HiveDiff_win.h"

#include <windows.h>

#include <algorithm>

#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

// What Wine itself changes in both hives while programs run, whatever they do: its font set-up
// notes the code pages of the last program that started it (quorvane.exe runs in UTF-8, the
// test in the locale's code page) in its own Fonts key, and registers the bitmap fonts and
// substitutes of that code page in the machine's font keys (their values change with the
// code page only where it is not 1252, as under a Russian locale); a program's first window
// makes Wine keep mouse settings under its own Temporary System Parameters key.
bool ChangedByWineItself(const std::string& change) {
  const std::string entry = change.substr(2);
  for (const char* wine : {"[HKEY_CURRENT_USER\\Software\\Wine\\Fonts] \"Codepages\"=",
                           "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Fonts] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes] \"",
                           "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Fonts] \"",
                           "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters]",
                           "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters\\"})
    if (entry.rfind(wine, 0) == 0) return true;
  return false;
}

// NSIS runs an uninstaller from a temporary copy, which it has Windows delete at the next
// start: each pair of that value names a file or folder below %TEMP%\~nsu*.tmp and no new
// name. Only such an entry, not one naming anything else.
bool DeletesNsisTemporaryCopyAtReboot(const std::string& change) {
  const std::string prefix = "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager] "
                             "\"PendingFileRenameOperations\"=hex(7):";
  const std::string entry = change.substr(2);
  if (entry.rfind(prefix, 0) != 0) return false;
  std::string bytes;
  for (size_t at = prefix.size(); at + 1 < entry.size(); at += 3)
    bytes += static_cast<char>(std::stoi(entry.substr(at, 2), nullptr, 16));
  std::wstring wide(bytes.size() / 2, L'\0');
  std::copy_n(bytes.data(), wide.size() * 2, reinterpret_cast<char*>(wide.data()));
  std::vector<std::string> names;  // NUL-separated, ended by an empty one
  for (size_t start = 0; start < wide.size();) {
    const size_t end = std::min(wide.find(L'\0', start), wide.size());
    names.push_back(Utf8(wide.substr(start, end - start)));
    start = end + 1;
  }
  while (!names.empty() && names.back().empty()) names.pop_back();
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string nsisCopies = "\\??\\" + std::string(temp) + "~nsu";
  std::transform(nsisCopies.begin(), nsisCopies.end(), nsisCopies.begin(), [](unsigned char c) { return std::tolower(c); });
  if (names.empty()) return false;
  for (size_t i = 0; i < names.size(); i += 2) {
    std::string source = names[i];
    std::transform(source.begin(), source.end(), source.begin(), [](unsigned char c) { return std::tolower(c); });
    if (source.rfind(nsisCopies, 0) != 0 || (i + 1 < names.size() && !names[i + 1].empty())) return false;
  }
  return true;
}

}  // namespace

// A whole hive as `regedit /E` exports it: each key as its "[key]" line and each value as that
// line followed by the value's line (continued lines joined), so that two exports compare
// entry by entry.
std::set<std::string> HiveEntries(const std::string& hive, const std::string& exportPath) {
  DeleteFileA(exportPath.c_str());
  if (RunTreeAndWait("regedit.exe /E \"" + exportPath + "\" " + hive, 120000) != 0u)
    return {"<regedit /E " + hive + " failed>"};
  const auto bytes = ReadBytes(exportPath);
  if (!bytes || bytes->size() < 2) return {"<no export of " + hive + ">"};
  // UTF-16LE after its byte-order mark.
  std::wstring wide((bytes->size() - 2) / 2, L'\0');
  std::copy_n(bytes->data() + 2, wide.size() * 2, reinterpret_cast<char*>(wide.data()));
  const std::string text = Utf8(wide);
  std::set<std::string> entries;
  std::string key, value;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!value.empty()) line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    value += line;
    if (!value.empty() && value.back() == '\\' && value.front() != '[') {  // continued on the next line
      value.pop_back();
      continue;
    }
    if (value.rfind("[", 0) == 0) {
      key = value;
      entries.insert(key);
    } else if (!value.empty() && value.rfind("REGEDIT", 0) != 0 && value.rfind("Windows Registry Editor", 0) != 0) {
      entries.insert(key + " " + value);
    }
    value.clear();
  }
  return entries;
}

// Both hives a user's programs write.
std::set<std::string> BothHives(const std::string& exportPath) {
  std::set<std::string> entries = HiveEntries("HKEY_CURRENT_USER", exportPath);
  entries.merge(HiveEntries("HKEY_LOCAL_MACHINE", exportPath));
  return entries;
}

// The entries one export has and the other has not: "+ " new or changed, "- " gone or changed.
std::vector<std::string> Changes(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::vector<std::string> changes;
  for (const std::string& entry : after)
    if (before.count(entry) == 0) changes.push_back("+ " + entry);
  for (const std::string& entry : before)
    if (after.count(entry) == 0) changes.push_back("- " + entry);
  return changes;
}

// The changes between two exports of both hives that programs left, what Wine itself changes
// and NSIS's deletion of its uninstaller's copy aside.
std::vector<std::string> ChangesLeft(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::vector<std::string> left;
  for (const std::string& change : Changes(before, after))
    if (!ChangedByWineItself(change) && !DeletesNsisTemporaryCopyAtReboot(change)) left.push_back(change);
  return left;
}

}  // namespace qv::test
