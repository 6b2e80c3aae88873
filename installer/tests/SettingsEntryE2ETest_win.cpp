// Where users look for Quorvane's settings once Setup has run: the Start menu entry "Quorvane
// settings" of the installation's scope and the Modify of its entry in Settings > Apps. Each
// scope in a new Wine prefix of its own: installed, both ways used, uninstalled, and the
// registry's two hives compared whole with what they were before.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/SettingsIds.h"

namespace qv::test {
namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
const std::string kShortcutName = "Quorvane settings.lnk";

std::optional<std::string> ReadText(HKEY root, const std::string& key, const std::string& name) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

std::optional<DWORD> ReadDword(HKEY root, const std::string& key, const std::string& name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string Folder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// The program and the arguments a shortcut starts.
struct Shortcut {
  std::string target, arguments;
};
std::optional<Shortcut> ReadShortcut(const std::string& path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return std::nullopt;
  std::optional<Shortcut> read;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(Wide(path).c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = L"", arguments[1024] = L"";
      link->GetPath(target, MAX_PATH, nullptr, 0);
      link->GetArguments(arguments, 1024);
      read = Shortcut{Utf8(target), Utf8(arguments)};
    }
    file->Release();
  }
  link->Release();
  return read;
}

// A whole hive as `regedit /E` exports it: each key as its "[key]" line and each value as
// that line and the value's (continued lines joined), so that two exports compare entry by
// entry.
std::set<std::string> HiveEntries(const std::string& hive, const std::string& exportPath) {
  DeleteFileA(exportPath.c_str());
  if (RunTreeAndWait("regedit.exe /E \"" + exportPath + "\" " + hive, 120000) != 0u) return {"<regedit /E failed>"};
  const auto bytes = ReadBytes(exportPath);
  if (!bytes || bytes->size() < 2) return {"<no export of " + hive + ">"};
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
    if (!value.empty() && value.back() == '\\' && value.front() != '[') {
      value.pop_back();
      continue;
    }
    if (value.rfind("[", 0) == 0)
      entries.insert(key = value);
    else if (!value.empty() && value.rfind("REGEDIT", 0) != 0 && value.rfind("Windows Registry Editor", 0) != 0)
      entries.insert(key + " " + value);
    value.clear();
  }
  return entries;
}

std::set<std::string> BothHives(const std::string& exportPath) {
  std::set<std::string> entries = HiveEntries("HKEY_CURRENT_USER", exportPath);
  entries.merge(HiveEntries("HKEY_LOCAL_MACHINE", exportPath));
  return entries;
}

// What Wine changes itself while programs start (its font set-up, the first window's mouse
// settings), and the keys the installation is known to leave empty: the rest is a change.
bool Expected(const std::string& change) {
  const std::string entry = change.substr(2);
  for (const char* wine : {"[HKEY_CURRENT_USER\\Software\\Wine\\Fonts] \"Codepages\"=",
                           "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts] "
                           "\"OEMFONT.FON\"=",
                           "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters]",
                           "[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters\\"})
    if (entry.rfind(wine, 0) == 0) return true;
  for (const char* empty : {"[HKEY_CURRENT_USER\\Software\\Classes]", "[HKEY_CURRENT_USER\\Software\\RegisteredApplications]",
                            "[HKEY_LOCAL_MACHINE\\Software\\RegisteredApplications]",
                            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]"})
    if (change == std::string("+ ") + empty) return true;
  return false;
}

std::vector<std::string> Changes(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::vector<std::string> changes;
  for (const std::string& entry : after)
    if (before.count(entry) == 0 && !Expected("+ " + entry)) changes.push_back("+ " + entry);
  for (const std::string& entry : before)
    if (after.count(entry) == 0 && !Expected("- " + entry)) changes.push_back("- " + entry);
  return changes;
}

// The settings windows on the desktop, of any process.
std::vector<HWND> SettingsWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        if (IsWindowVisible(window) && ClassOf(window) == kSettingsClass) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The settings window that a way of opening it brings, and the program behind it.
struct Opened {
  HWND window = nullptr;
  std::string program;
};
Opened WaitForSettings() {
  Opened opened;
  WaitUntil([&] {
    const std::vector<HWND> windows = SettingsWindows();
    if (windows.empty()) return false;
    opened.window = windows.front();
    DWORD process = 0;
    GetWindowThreadProcessId(opened.window, &process);
    opened.program = ProgramOf(process);
    return true;
  });
  return opened;
}

void CloseSettings(HWND window) {
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return SettingsWindows().empty(); })) << "the settings window stays";
}

// Opens the file as Explorer does for the Start menu's entries.
void ShellOpen(const std::string& file) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  EXPECT_TRUE(ShellExecuteExA(&info)) << file << ": error " << GetLastError();
}

class SettingsEntryE2E : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!RunningUnderWine()) GTEST_SKIP() << "installs for real; runs only under Wine, in a prefix of its own";
    CoInitialize(nullptr);
  }
  void TearDown() override {
    if (!IsSkipped()) CoUninitialize();
  }
  bool AllUsers() const { return GetParam(); }
  HKEY Root() const { return AllUsers() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
  std::string StartMenu() const { return Folder(AllUsers() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + "\\"; }
  std::string OtherStartMenu() const { return Folder(AllUsers() ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS) + "\\"; }
};

TEST_P(SettingsEntryE2E, TheStartMenuEntryAndModifyOpenOneSettingsWindowAndGoWithTheUninstall) {
  const std::set<std::string> before = BothHives(MakeTempDir("before") + "hives.reg");
  ASSERT_EQ(RunTreeAndWait("\"" + BuildDir() + QV_SETUP_NAME + "\" /S" + (AllUsers() ? " /ALLUSERS" : "")), 0u);
  const std::string folder = ReadText(Root(), kUninstallKey, "InstallLocation").value_or("<no entry>");
  const std::string program = folder + "\\quorvane.exe";

  // The Start menu entry, in the installation's scope only.
  const std::string shortcut = StartMenu() + kShortcutName;
  ASSERT_TRUE(FileExists(shortcut)) << shortcut;
  EXPECT_FALSE(FileExists(OtherStartMenu() + kShortcutName)) << "beyond the installation's scope";
  const std::optional<Shortcut> link = ReadShortcut(shortcut);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->target, program);
  EXPECT_EQ(link->arguments, "/settings");
  // Settings > Apps: Modify, no longer refused.
  EXPECT_EQ(ReadText(Root(), kUninstallKey, "ModifyPath"), "\"" + program + "\" /settings");
  EXPECT_NE(ReadDword(Root(), kUninstallKey, "NoModify").value_or(0), 1u);

  // Opened from the Start menu, twice: one window, the installed program's.
  ShellOpen(shortcut);
  Opened opened = WaitForSettings();
  ASSERT_NE(opened.window, nullptr) << "the Start menu entry opened no settings window";
  EXPECT_EQ(opened.program, program);
  ShellOpen(shortcut);
  ChildProcess again("\"" + program + "\" /settings");
  EXPECT_EQ(again.Wait(20000), 0u) << "a second run ends";
  EXPECT_EQ(SettingsWindows().size(), 1u) << "a second window";
  CloseSettings(opened.window);
  // Opened as Settings > Apps does with Modify: the command line as it stands in the entry.
  ChildProcess modify(ReadText(Root(), kUninstallKey, "ModifyPath").value_or(""));
  opened = WaitForSettings();
  ASSERT_NE(opened.window, nullptr) << "Modify opened no settings window";
  EXPECT_EQ(opened.program, program);
  CloseSettings(opened.window);
  EXPECT_EQ(modify.Wait(20000), 0u);

  // The uninstaller, as Settings > Apps runs it: the entry, the Start menu entry and every
  // value the installation wrote go.
  const std::string uninstaller = MakeTempDir("uninstaller") + "uninstall.exe";
  ASSERT_TRUE(CopyTo(folder + "\\uninstall.exe", uninstaller));
  EXPECT_EQ(RunTreeAndWait("\"" + uninstaller + "\" /S _?=" + folder), 0u);
  EXPECT_FALSE(FileExists(shortcut)) << "the Start menu entry stays";
  EXPECT_FALSE(FileExists(program));
  EXPECT_EQ(Changes(before, BothHives(MakeTempDir("after") + "hives.reg")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scopes, SettingsEntryE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& scope) { return scope.param ? "AllUsers" : "PerUser"; });

}  // namespace
}  // namespace qv::test
