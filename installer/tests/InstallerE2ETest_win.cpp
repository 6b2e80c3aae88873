// The real setup program, installed and uninstalled under Wine in a prefix of the test's
// own (see in-fresh-prefix.sh): files, uninstall entry, the shell's way to the program and
// back to the download client, and a registry left without a trace of the product.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handle_win.h"
#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {
namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
const std::string kSettingsKey = "Software\\Velmarc\\Quorvane";
const std::string kPlayerAppPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vlc.exe";
// The download client that owned both kinds before Quorvane came: a copy of the recording
// stand-in, which writes what it received to "<its path>.args".
const std::string kClient = "C:\\Tools\\Fetcher\\fetcher.exe";
// A second copy, stored as the remembered program: only Quorvane knows to start it.
const std::string kRemembered = "C:\\Tools\\Remembered\\remembered.exe";
const std::string kMagnet = "magnet:?xt=urn:btih:0123456789abcdef&dn=Some+Movie+(2010)+[x]&tr=udp%3A%2F%2Ft%3A80";

// --- registry -------------------------------------------------------------

std::optional<std::string> ReadText(HKEY root, const std::string& key, const std::string& name) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

std::optional<DWORD> ReadDword(HKEY root, const std::string& key, const std::string& name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

void WriteText(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  ASSERT_EQ(RegSetKeyValueA(root, key.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ, value.c_str(),
                            static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS)
      << key << "\\" << name;
}

// --- files and processes --------------------------------------------------

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CopyInto(const std::string& from, const std::string& to) {
  SHCreateDirectoryExA(nullptr, to.substr(0, to.find_last_of('\\')).c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << to;
}

std::string LocalAppData() {
  char path[MAX_PATH];
  SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::string ProgramFiles() {
  char path[MAX_PATH];
  SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Runs a command line and waits until it and every process it started have ended (the
// uninstaller hands over to a copy of itself and returns at once). The exit code of the
// first process, or nothing on timeout.
std::optional<DWORD> RunTreeAndWait(const std::string& commandLine, DWORD timeoutMs = 60000) {
  UniqueHandle job(CreateJobObjectA(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string mutableLine = commandLine;
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &info))
    return std::nullopt;
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());

  const DWORD start = GetTickCount();
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  for (;;) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job.Get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr) ||
        accounting.ActiveProcesses == 0)
      return code;
    if (GetTickCount() - start > timeoutMs) return std::nullopt;
    Sleep(50);
  }
}

// Opens a file or a link the way Explorer and browsers do: ShellExecuteEx with the default
// verb. Waits for the started process.
bool ShellOpen(const std::string& target) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  if (info.hProcess != nullptr) {
    WaitForSingleObject(info.hProcess, 20000);
    CloseHandle(info.hProcess);
  }
  return true;
}

// What the program at `program` received when `target` was opened through the shell.
std::vector<std::string> ReceivedWhenOpened(const std::string& target, const std::string& program) {
  const std::string record = program + ".args";
  DeleteFileA(record.c_str());
  if (!ShellOpen(target)) return {"<ShellExecuteEx failed>"};
  return WaitForRecord(record).value_or(std::vector<std::string>{"<nothing reached " + program + ">"});
}

// Every line of a full registry export that mentions the product or its maker, each after
// the key it stands in.
std::vector<std::string> RegistryLinesNamingTheProduct(const std::string& exportPath) {
  DeleteFileA(exportPath.c_str());
  const auto code = RunTreeAndWait("regedit.exe /E \"" + exportPath + "\"", 120000);
  if (code != 0u) return {"<regedit /E failed>"};
  std::ifstream in(exportPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // UTF-16LE; the names looked for are ASCII.
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
  std::vector<std::string> found;
  std::string currentKey;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') currentKey = line;
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("quorvane") != std::string::npos || lower.find("velmarc") != std::string::npos)
      found.push_back(currentKey + "  " + line);
  }
  return found;
}


// --- the wizard, driven as a user would ---------------------------------------

// The control with that id anywhere inside the window (the pages are child dialogs).
HWND ControlWithId(HWND window, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

constexpr int kNextButton = 1;       // Next, Install and Finish
constexpr int kFolderEdit = 1019;    // the folder field of the directory page

// A Yes/No message box of the process, such as the warning of a folder without a player.
HWND YesNoBoxOf(DWORD processId) {
  for (HWND window : WindowsOf(processId, "#32770"))
    if (GetDlgItem(window, IDNO) != nullptr) return window;
  return nullptr;
}

class SetupWizard {
 public:
  explicit SetupWizard(const std::string& commandLine) : process_(commandLine) {
    window_ = WaitForWindow(process_.Id(), "#32770", "Quorvane Setup", 60000);
  }
  DWORD Id() const { return process_.Id(); }
  HWND Window() const { return window_; }
  std::optional<DWORD> Wait(DWORD timeoutMs) { return process_.Wait(timeoutMs); }

  // The folder field of the directory page, after pressing Next once when another page
  // (the choice of all users, offered to an elevated Setup) comes first; null if none.
  HWND ReachFolderPage() {
    auto visibleField = [&] {
      HWND field = ControlWithId(window_, kFolderEdit);
      return field != nullptr && IsWindowVisible(field) ? field : nullptr;
    };
    if (!WaitUntil([&] { return visibleField() != nullptr; }, 3000)) {
      PressNext();
      WaitUntil([&] { return visibleField() != nullptr; }, 30000);
    }
    return visibleField();
  }
  void PressNext() { Click(GetDlgItem(window_, kNextButton)); }

 private:
  ChildProcess process_;
  HWND window_ = nullptr;
};

// --- the fixture ------------------------------------------------------------

class InstallerE2E : public ::testing::Test {
 protected:
  static std::string SetupProgram() { return BuildDir() + QV_SETUP_NAME; }
  static std::string OlderSetupProgram() { return BuildDir() + "installer-tests\\" QV_OLDER_SETUP_NAME; }
  static std::string PerUserFolder() { return LocalAppData() + "\\Programs\\Quorvane"; }

  void SetUp() override {
    CopyInto(RecorderPath(), kClient);
    CopyInto(RecorderPath(), kRemembered);
    // The client owns both kinds for all users, where Wine's shell looks.
    const std::string command = "\"" + kClient + "\" \"%1\"";
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", "Fetcher.Torrent");
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Fetcher.Torrent\\shell\\open\\command", "", command);
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "", "URL:Magnet link");
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "URL Protocol", "");
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\shell\\open\\command", "", command);

    torrent_ = MakeTempDir("installer") + "Some Movie (2010) [x].torrent";
    std::ofstream(torrent_) << "d4:infod4:name5:movieee";
    // The stand-ins write beside themselves, not where another test told them to.
    SetEnvironmentVariableA("QV_RECORD_FILE", nullptr);
  }

  void ExpectClientOpensBothKinds() {
    EXPECT_EQ(ReceivedWhenOpened(torrent_, kClient), std::vector<std::string>{torrent_});
    EXPECT_EQ(ReceivedWhenOpened(kMagnet, kClient), std::vector<std::string>{kMagnet});
  }

  void ExpectInstalledIn(const std::string& folder, HKEY root) {
    EXPECT_TRUE(FileExists(folder + "\\quorvane.exe"));
    EXPECT_TRUE(FileExists(folder + "\\uninstall.exe"));
    EXPECT_TRUE(FileExists(folder + "\\locale\\de\\LC_MESSAGES\\quorvane.mo"));
    EXPECT_EQ(ReadText(root, kUninstallKey, "InstallLocation"), folder);
    EXPECT_FALSE(KeyExists(root == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kUninstallKey))
        << "the entry belongs under the root of the installation's scope only";
  }

  // Runs the uninstaller the way Settings does, from the entry's QuietUninstallString.
  void UninstallThroughTheEntry(HKEY root) {
    const auto quiet = ReadText(root, kUninstallKey, "QuietUninstallString");
    ASSERT_TRUE(quiet.has_value());
    EXPECT_EQ(RunTreeAndWait(*quiet), 0u);
  }

  void ExpectNothingLeftIn(const std::string& folder) {
    EXPECT_FALSE(FileExists(folder + "\\quorvane.exe"));
    EXPECT_FALSE(FileExists(folder + "\\uninstall.exe"));
    EXPECT_FALSE(FileExists(folder + "\\locale\\de\\LC_MESSAGES\\quorvane.mo"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
  }

  // What a user has after uninstalling: the client opens both kinds again and the registry
  // holds nothing of Quorvane.
  void ExpectAssociationsGivenBackAndNoTrace() {
    ExpectClientOpensBothKinds();
    EXPECT_EQ(RegistryLinesNamingTheProduct(MakeTempDir("export") + "all.reg"), std::vector<std::string>{});
  }

  std::string torrent_;
};

TEST_F(InstallerE2E, SilentInstallTakesOverAndSilentUninstallGivesBack) {
  ExpectClientOpensBothKinds();  // the stand-in client really is the owner to begin with

  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  ExpectInstalledIn(folder, HKEY_CURRENT_USER);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"), "Quorvane");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "Publisher"), "Velmarc");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayIcon"), folder + "\\quorvane.exe");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "UninstallString"), "\"" + folder + "\\uninstall.exe\"");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "QuietUninstallString"),
            "\"" + folder + "\\uninstall.exe\" /S");
  EXPECT_GT(ReadDword(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize").value_or(0), 0u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUninstallKey, "NoModify"), 1u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUninstallKey, "NoRepair"), 1u);

  // Setup ran the take-over: the client is now the download client of both kinds.
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), kClient);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), kClient);
  // The shell now starts Quorvane, which hands the argument whole to the remembered program.
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", kRemembered);
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet", kRemembered);
  EXPECT_EQ(ReceivedWhenOpened(torrent_, kRemembered), std::vector<std::string>{torrent_});
  EXPECT_EQ(ReceivedWhenOpened(kMagnet, kRemembered), std::vector<std::string>{kMagnet});

  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  EXPECT_FALSE(FolderExists(folder));
  ExpectAssociationsGivenBackAndNoTrace();
}

TEST_F(InstallerE2E, UpdateAndReinstallKeepSettingsAndUninstallingTwiceChangesNothingMore) {
  ASSERT_EQ(RunTreeAndWait("\"" + OlderSetupProgram() + "\" /S"), 0u);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), "0.9.0.0");
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", kRemembered);
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet", kRemembered);

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("install over it, run " + std::to_string(run));
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
    ExpectInstalledIn(PerUserFolder(), HKEY_CURRENT_USER);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), kRemembered);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet"), kRemembered);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), kClient);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), kClient);
    EXPECT_EQ(ReceivedWhenOpened(torrent_, kRemembered), std::vector<std::string>{torrent_});
  }

  // A copy of the uninstaller kept from before, run once more after the uninstall.
  const std::string staleCopy = MakeTempDir("stale") + "uninstall.exe";
  CopyInto(PerUserFolder() + "\\uninstall.exe", staleCopy);

  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(PerUserFolder());
  ExpectAssociationsGivenBackAndNoTrace();

  EXPECT_EQ(RunTreeAndWait("\"" + staleCopy + "\" /S _?=" + PerUserFolder()), 0u);
  ExpectNothingLeftIn(PerUserFolder());
  ExpectAssociationsGivenBackAndNoTrace();
}

// The chooser's Play starts vlc.exe from Quorvane's own folder: Setup proposes the player's
// folder, found through its App Paths entry, and uninstalling leaves the player's files.
TEST_F(InstallerE2E, PlayerFolderIsProposedAndKeepsItsOwnFilesOnUninstall) {
  struct Case {
    HKEY root;
    bool quoted;
  };
  for (const Case& c : {Case{HKEY_CURRENT_USER, false}, Case{HKEY_LOCAL_MACHINE, true}}) {
    SCOPED_TRACE(c.root == HKEY_CURRENT_USER ? "per-user App Paths" : "machine App Paths, quoted");
    const std::string player = "C:\\Players\\Zantrope " + std::to_string(c.quoted);
    CopyInto(RecorderPath(), player + "\\vlc.exe");
    CopyInto(RecorderPath(), player + "\\plugins\\codec.dll");
    CopyInto(RecorderPath(), player + "\\locale\\de\\LC_MESSAGES\\vlc.mo");
    const std::string vlc = player + "\\vlc.exe";
    WriteText(c.root, kPlayerAppPath, "", c.quoted ? "\"" + vlc + "\"" : vlc);

    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
    ExpectInstalledIn(player, HKEY_CURRENT_USER);

    UninstallThroughTheEntry(HKEY_CURRENT_USER);
    ExpectNothingLeftIn(player);
    for (const char* kept : {"\\vlc.exe", "\\plugins\\codec.dll", "\\locale\\de\\LC_MESSAGES\\vlc.mo"})
      EXPECT_TRUE(FileExists(player + kept)) << kept;
    RegDeleteTreeA(c.root, kPlayerAppPath.c_str());
  }
}

// An elevated Setup can install for all users: Program Files, and the entry under HKLM.
// (Under Wine every process is elevated.)
TEST_F(InstallerE2E, AllUsersInstallWritesItsEntryUnderTheMachineRoot) {
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /ALLUSERS"), 0u);
  const std::string folder = ProgramFiles() + "\\Quorvane";
  ExpectInstalledIn(folder, HKEY_LOCAL_MACHINE);

  UninstallThroughTheEntry(HKEY_LOCAL_MACHINE);
  ExpectNothingLeftIn(folder);
  ExpectAssociationsGivenBackAndNoTrace();
}

TEST_F(InstallerE2E, FolderGivenOnTheCommandLineIsUsedWithoutAPlayer) {
  const std::string folder = "C:\\Somewhere Else\\Q";
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /D=" + folder), 0u);
  ExpectInstalledIn(folder, HKEY_CURRENT_USER);
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  EXPECT_FALSE(FolderExists(folder));
}

// A folder without vlc.exe gets a warning that lets the user go on or choose again.
TEST_F(InstallerE2E, FolderPageWarnsWithoutRefusingWhenTheFolderHasNoPlayer) {
  const std::string folder = "C:\\No Player Here";
  SetupWizard wizard("\"" + SetupProgram() + "\" /D=" + folder);
  ASSERT_NE(wizard.Window(), nullptr);
  HWND field = wizard.ReachFolderPage();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(TextOf(field), folder);

  wizard.PressNext();
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = YesNoBoxOf(wizard.Id())) != nullptr; }));
  const std::string text = MessageBoxText(box);
  EXPECT_NE(text.find("There is no vlc.exe in"), std::string::npos) << text;
  EXPECT_NE(text.find(folder), std::string::npos) << text;
  Click(GetDlgItem(box, IDNO));  // choose again: still on the folder page, nothing copied
  ASSERT_TRUE(WaitUntil([&] { return YesNoBoxOf(wizard.Id()) == nullptr; }));
  EXPECT_TRUE(IsWindowVisible(field));
  EXPECT_FALSE(FileExists(folder + "\\quorvane.exe"));

  wizard.PressNext();
  ASSERT_TRUE(WaitUntil([&] { return (box = YesNoBoxOf(wizard.Id())) != nullptr; }));
  Click(GetDlgItem(box, IDYES));  // go on regardless
  ASSERT_TRUE(WaitUntil([&] { return FileExists(folder + "\\uninstall.exe"); }, 60000));
  HWND next = GetDlgItem(wizard.Window(), kNextButton);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(next) == "&Finish"; }, 60000));
  Click(next);
  EXPECT_EQ(wizard.Wait(30000), 0u);
  ExpectInstalledIn(folder, HKEY_CURRENT_USER);

  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
}

TEST_F(InstallerE2E, FolderPageProposesThePlayerFolderAndGoesOnWithoutAWarning) {
  const std::string player = "C:\\Players\\Zantrope";
  CopyInto(RecorderPath(), player + "\\vlc.exe");
  WriteText(HKEY_CURRENT_USER, kPlayerAppPath, "", player + "\\vlc.exe");
  SetupWizard wizard("\"" + SetupProgram() + "\"");
  ASSERT_NE(wizard.Window(), nullptr);
  HWND field = wizard.ReachFolderPage();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(TextOf(field), player);

  wizard.PressNext();
  ASSERT_TRUE(WaitUntil([&] { return FileExists(player + "\\uninstall.exe"); }, 60000));
  EXPECT_EQ(YesNoBoxOf(wizard.Id()), nullptr);
  HWND next = GetDlgItem(wizard.Window(), kNextButton);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(next) == "&Finish"; }, 60000));
  Click(next);
  EXPECT_EQ(wizard.Wait(30000), 0u);

  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(player);
  EXPECT_TRUE(FileExists(player + "\\vlc.exe"));
}

// --- Setup in the user's language --------------------------------------------------------

std::wstring WideTextOf(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 20000, &copied);
  return std::wstring(text, copied);
}

// The visible controls' texts anywhere inside the window (the pages are child dialogs).
std::vector<std::wstring> VisibleTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        if (IsWindowVisible(child)) reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(WideTextOf(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool ShowsText(HWND window, const std::wstring& text) {
  const std::vector<std::wstring> texts = VisibleTexts(window);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The visible dialog window of the process whose caption is `caption`.
HWND WaitForDialog(DWORD processId, const std::wstring& caption, DWORD timeoutMs = 60000) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : WindowsOf(processId, "#32770"))
          if (WideTextOf(window) == caption) return (found = window) != nullptr;
        return false;
      },
      timeoutMs);
  return found;
}

// A visible dialog window of any process with that caption.
HWND DialogCaptioned(const std::wstring& caption) {
  struct Search {
    const std::wstring* caption;
    HWND found;
  } search{&caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // NSIS's Russian uninstaller caption ends with a blank.
        std::wstring text = WideTextOf(window);
        text.erase(text.find_last_not_of(L' ') + 1);
        if (!IsWindowVisible(window) || ClassOf(window) != "#32770" || text != *s->caption) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The captions of the visible top-level windows, for a failure's message.
std::string VisibleCaptions() {
  std::wstring captions;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        if (IsWindowVisible(window)) *reinterpret_cast<std::wstring*>(data) += L"[" + WideTextOf(window) + L"] ";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&captions));
  std::string utf8(captions.size() * 3 + 1, '\0');
  utf8.resize(WideCharToMultiByte(CP_UTF8, 0, captions.c_str(), int(captions.size()), utf8.data(), int(utf8.size()),
                                  nullptr, nullptr));
  return utf8;
}

// Run with the Russian display language (the test's environment sets it for Wine): Setup and
// the uninstaller speak Russian without asking, NSIS's pages in its own words and Setup's
// texts in its Russian ones.
TEST_F(InstallerE2E, RussianDisplayLanguageGivesARussianSetupAndUninstaller) {
  ASSERT_EQ(GetUserDefaultUILanguage(), 0x0419) << "run with LC_ALL=ru_RU.UTF-8";
  const std::string folder = "C:\\No Player Here";
  ChildProcess setup("\"" + SetupProgram() + "\" /D=" + folder);
  const HWND wizard = WaitForDialog(setup.Id(), Wide("Установка Quorvane"));
  ASSERT_NE(wizard, nullptr) << "no window captioned \"Установка Quorvane\"";

  // The folder page (after the installation type, which an elevated Setup shows first).
  const std::wstring folderTop = Wide(
      "Установите Quorvane в папку проигрывателя Zantrope (папку, где лежит vlc.exe): кнопка «Смотреть сразу» "
      "запускает проигрыватель из папки Quorvane.\r\n\r\nПрограмма установки предлагает папку проигрывателя, если "
      "находит её.");
  if (!WaitUntil([&] { return ShowsText(wizard, folderTop); }, 5000)) {
    EXPECT_TRUE(ShowsText(wizard, Wide("Только для &меня")));
    EXPECT_TRUE(ShowsText(wizard, Wide("Для &всех пользователей этого компьютера")));
    Click(GetDlgItem(wizard, kNextButton));
    ASSERT_TRUE(WaitUntil([&] { return ShowsText(wizard, folderTop); }, 30000));
  }
  HWND next = GetDlgItem(wizard, kNextButton);
  EXPECT_EQ(WideTextOf(next), Wide("&Установить"));

  // The warning about the missing player, then on to the end.
  Click(next);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = YesNoBoxOf(setup.Id())) != nullptr; }));
  EXPECT_TRUE(ShowsText(box, Wide("В папке\r\nC:\\No Player Here\r\nнет vlc.exe.\r\n\r\nКнопка «Смотреть сразу» "
                                  "запускает проигрыватель Zantrope из папки Quorvane, поэтому она не будет работать, "
                                  "пока проигрыватель не окажется в этой папке. «Только скачать» работает в любом "
                                  "случае.\r\n\r\nВсё равно установить сюда?")));
  Click(GetDlgItem(box, IDYES));
  ASSERT_TRUE(WaitUntil([&] { return WideTextOf(next) == Wide("&Готово"); }, 60000));
  Click(next);
  EXPECT_EQ(setup.Wait(30000), 0u);
  ExpectInstalledIn(folder, HKEY_CURRENT_USER);
  EXPECT_TRUE(FileExists(folder + "\\locale\\ru\\LC_MESSAGES\\quorvane.mo"));

  // The uninstaller, as Settings starts it: it hands over to a copy of itself in the
  // temporary folder, whose window is looked for among all.
  ChildProcess uninstall("\"" + folder + "\\uninstall.exe\"");
  HWND remover = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (remover = DialogCaptioned(Wide("Удаление Quorvane"))) != nullptr; }, 60000))
      << "no window captioned \"Удаление Quorvane\"; shown: " << VisibleCaptions();
  HWND confirm = GetDlgItem(remover, kNextButton);
  EXPECT_EQ(WideTextOf(confirm), Wide("Уд&алить"));
  Click(confirm);
  ASSERT_TRUE(WaitUntil([&] { return WideTextOf(confirm) == Wide("&Закрыть") && IsWindowEnabled(confirm); }, 60000));
  // The button takes its new text a moment before it takes clicks: pressed until it goes.
  ASSERT_TRUE(WaitUntil([&] {
    if (!IsWindow(remover)) return true;
    Click(confirm);
    Sleep(200);
    return !IsWindow(remover);
  }, 30000));
  ExpectNothingLeftIn(folder);
}

}  // namespace
}  // namespace qv::test
