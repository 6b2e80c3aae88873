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

#include "installer/tests/HiveDiff_win.h"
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
  EXPECT_EQ(ChangesLeft(before, BothHives(MakeTempDir("after") + "hives.reg")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scopes, SettingsEntryE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& scope) { return scope.param ? "AllUsers" : "PerUser"; });

}  // namespace
}  // namespace qv::test
