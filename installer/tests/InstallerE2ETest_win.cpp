// The real setup program, installed and uninstalled under Wine in a prefix of the test's
// own (a new copy of the booted test prefix, see tests/wine-test.sh): files, uninstall entry,
// the shell's way to the program and back to the download client, and a registry left
// without a trace of the product.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/tests/HiveDiff_win.h"
#include "platform/Handle_win.h"
#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
const std::string kSettingsKey = "Software\\Velmarc\\Quorvane";
const std::string kPlayerAppPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vlc.exe";
// The download client that owned both kinds before Quorvane came, with a ProgID and arguments
// of its own: a copy of the recording stand-in, which writes what it received to
// "<its path>.args".
const std::string kClient = "C:\\Tools\\Fetcher\\fetcher.exe";
const std::string kClientTorrentCommand = "\"" + kClient + "\" --add \"%1\"";
const std::string kClientMagnetCommand = "\"" + kClient + "\" --magnet \"%1\"";
// A second copy, stored as the remembered program: only Quorvane knows to start it.
const std::string kRemembered = "C:\\Tools\\Remembered\\remembered.exe";
// A client picked in the chooser ("Use another app").
const std::string kPicked = "C:\\Tools\\Picked\\picked.exe";
const std::string kClientTorrentKey = "Software\\Classes\\Fetcher.Torrent\\shell\\open\\command";
const std::string kMagnetCommandKey = "Software\\Classes\\Magnet\\shell\\open\\command";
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

// Every value under the key and its subkeys, in a fixed order, with its type and its bytes:
// what `reg export` shows, compared byte for byte.
void DumpKey(HKEY root, const std::string& rootName, const std::string& path, std::string& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  out += "[" + rootName + "\\" + path + "]\n";
  std::vector<std::string> lines;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name;
    BYTE data[4096];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    // Every byte: printable ones as they are, the others escaped.
    std::string line = "\"" + std::string(name, nameSize) + "\"=type " + std::to_string(type) + ":";
    for (DWORD b = 0; b < dataSize; ++b) {
      if (data[b] >= 0x20 && data[b] < 0x7F && data[b] != '\\') {
        line += static_cast<char>(data[b]);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", data[b]);
        line += escaped;
      }
    }
    lines.push_back(line + "\n");
  }
  std::vector<std::string> subkeys;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameSize);
  }
  RegCloseKey(key);
  std::sort(lines.begin(), lines.end());
  std::sort(subkeys.begin(), subkeys.end());
  for (const auto& line : lines) out += line;
  for (const auto& subkey : subkeys) DumpKey(root, rootName, path + "\\" + subkey, out);
}

// The records a take-over and a hand-back may touch, of both roots.
std::string AssociationRecords() {
  std::string out;
  for (const auto& [root, rootName] : {std::pair{HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{HKEY_CURRENT_USER, "HKCU"}})
    for (const char* key : {".torrent", "Fetcher.Torrent", "Torrent File", "Magnet", "Quorvane.Torrent", "Quorvane.Magnet"})
      DumpKey(root, rootName, std::string("Software\\Classes\\") + key, out);
  return out;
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
// first process, or nothing on timeout, which fails the test naming what still runs.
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
                      &startup, &info)) {
    ADD_FAILURE() << commandLine << " did not start: error " << GetLastError();
    return std::nullopt;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);
  AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());

  const DWORD start = GetTickCount();
  const bool exited = WaitForSingleObject(process.Get(), timeoutMs) == WAIT_OBJECT_0;
  while (exited && !ProcessesIn(job.Get()).empty() && GetTickCount() - start <= timeoutMs) Sleep(50);
  if (const std::vector<DWORD> running = ProcessesIn(job.Get()); !exited || !running.empty()) {
    std::string names;
    for (DWORD id : running) names += "\n  " + std::to_string(id) + " " + ProgramOf(id);
    ADD_FAILURE() << commandLine << " did not end within " << timeoutMs << " ms; still running:" << names;
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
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

// Opens the file or link as the per-user records of `root` say (Wine's shell reads the
// machine's records only): the open command of the extension's ProgID, or of the scheme
// key, with the target in place of %1. False when no command is registered.
bool OpenThroughRecords(HKEY root, const std::string& target, bool isMagnet) {
  std::string commandKey = kMagnetCommandKey;
  if (!isMagnet) {
    const auto progId = ReadText(root, "Software\\Classes\\.torrent", "");
    if (!progId) return false;
    commandKey = "Software\\Classes\\" + *progId + "\\shell\\open\\command";
  }
  auto command = ReadText(root, commandKey, "");
  if (!command) return false;
  const size_t at = command->find("%1");
  if (at == std::string::npos) return false;
  command->replace(at, 2, target);
  return RunTreeAndWait(*command).has_value();
}

// What the program at `program` received when `target` was opened through those records.
std::vector<std::string> ReceivedThroughRecords(HKEY root, const std::string& target, const std::string& program) {
  const std::string record = program + ".args";
  DeleteFileA(record.c_str());
  if (!OpenThroughRecords(root, target, target.rfind("magnet:", 0) == 0)) return {"<no open command>"};
  return WaitForRecord(record).value_or(std::vector<std::string>{"<nothing reached " + program + ">"});
}

// Every line of a full registry export that mentions the product or its maker, each after
// the key it stands in.
std::vector<std::string> RegistryLinesNamingTheProduct(const std::string& exportPath, const std::string& key = {}) {
  DeleteFileA(exportPath.c_str());
  const auto code = RunTreeAndWait("regedit.exe /E \"" + exportPath + "\"" + (key.empty() ? "" : " " + key), 120000);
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

// --- the chooser, as a user answers it with the keyboard ------------------------------------

void PostKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

bool WaitForFocus(HWND window, ChooserId id) {
  return WaitUntil([&] { return FocusedControl(window) == static_cast<int>(id); }, 10000);
}

// In the chooser of that process: tick "Remember my choice", then Download only. The
// process ends once the client has the argument.
void DownloadAndRemember(DWORD processId) {
  HWND window = WaitForWindow(processId, std::string(kChooserClass), std::string(kChooserCaption), 30000);
  ASSERT_NE(window, nullptr) << "the chooser did not appear";
  ASSERT_TRUE(WaitForFocus(window, ChooserId::pPlay));
  for (int i = 0; i < 3; ++i) PostKey(window, VK_TAB);
  ASSERT_TRUE(WaitForFocus(window, ChooserId::cbRemember));
  PostKey(window, VK_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return DescribeControl(window, ChooserId::cbRemember).checked; }, 10000));
  PostKey(window, VK_LEFT);
  ASSERT_TRUE(WaitForFocus(window, ChooserId::pDownload));
  PostKey(window, VK_SPACE);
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

// The Retry/Cancel box of the process, such as the one that asks to close a running program.
HWND RetryBoxOf(DWORD processId) {
  for (HWND window : WindowsOf(processId, "#32770"))
    if (GetDlgItem(window, IDRETRY) != nullptr) return window;
  return nullptr;
}

// A message box of the process other than the wizard itself: a dialog without the wizard's
// folder field or its Back button.
HWND BoxOtherThan(DWORD processId, HWND wizard) {
  for (HWND window : WindowsOf(processId, "#32770"))
    if (window != wizard) return window;
  return nullptr;
}

class SetupWizard {
 public:
  explicit SetupWizard(const std::string& commandLine) : process_(commandLine) {
    window_ = WaitForWindow(process_.Id(), "#32770", "Quorvane Setup", 60000);
  }
  DWORD Id() const { return process_.Id(); }
  HANDLE Handle() const { return process_.Handle(); }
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
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", "Fetcher.Torrent");
    WriteText(HKEY_LOCAL_MACHINE, kClientTorrentKey, "", kClientTorrentCommand);
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "", "URL:Magnet link");
    WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "URL Protocol", "");
    WriteText(HKEY_LOCAL_MACHINE, kMagnetCommandKey, "", kClientMagnetCommand);

    torrent_ = MakeTempDir("installer") + "Some Movie (2010) [x].torrent";
    std::ofstream(torrent_) << "d4:infod4:name5:movieee";
    // The stand-ins write beside themselves, not where another test told them to.
    SetEnvironmentVariableA("QV_RECORD_FILE", nullptr);
    TakeHivesBefore();
  }

  // Both hives whole as they are now, for ExpectBothHivesAsBefore: taken once the client is
  // there, and again by a test that arranges more of its own before installing.
  void TakeHivesBefore() { hivesBefore_ = Hives(); }
  static std::set<std::string> Hives() { return BothHives(MakeTempDir("hives") + "hives.reg"); }

  // Every key and value of both hives as when they were taken, type and data, what Wine itself
  // changes aside: nothing the installation made, changed or removed is left.
  void ExpectBothHivesAsBefore() { ExpectBothHivesAs(hivesBefore_); }
  static void ExpectBothHivesAs(const std::set<std::string>& before) {
    EXPECT_EQ(ChangesLeft(before, Hives()), std::vector<std::string>{});
  }

  void ExpectClientOpensBothKinds() {
    EXPECT_EQ(ReceivedWhenOpened(torrent_, kClient), (std::vector<std::string>{"--add", torrent_}));
    EXPECT_EQ(ReceivedWhenOpened(kMagnet, kClient), (std::vector<std::string>{"--magnet", kMagnet}));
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

  // Runs a copy of the folder's uninstaller, silent, with _?=: NSIS then runs it in place
  // instead of handing over to a temporary copy of itself, so that its own exit code is seen.
  // The copy lies in a temporary folder; the folder's own uninstaller goes as usual.
  static std::optional<DWORD> UninstallSilentlyWithItsExitCode(const std::string& folder) {
    const std::string copy = MakeTempDir("uninstaller") + "uninstall.exe";
    if (!CopyTo(folder + "\\uninstall.exe", copy)) {
      ADD_FAILURE() << "no uninstaller in " << folder;
      return std::nullopt;
    }
    return RunTreeAndWait("\"" + copy + "\" /S _?=" + folder);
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
  // is as it was.
  void ExpectAssociationsGivenBackAndNoTrace() {
    ExpectClientOpensBothKinds();
    ExpectBothHivesAsBefore();
  }

  std::string torrent_;
  std::set<std::string> hivesBefore_;
};

// Every record that names an icon for the shell (the records' DefaultIcon, the uninstall
// entry's DisplayIcon) leads to the installed program's own icon. The count is asked first:
// Wine hands out a stock icon for a file that has none.
void ExpectEveryIconRecordShowsTheProgramsIcon(const std::string& folder) {
  std::vector<std::string> records;
  for (const char* key : {"Torrent File", "Magnet", "Quorvane.Torrent", "Quorvane.Magnet"})
    records.push_back(ReadText(HKEY_CURRENT_USER, std::string("Software\\Classes\\") + key + "\\DefaultIcon", "")
                          .value_or(std::string("(no DefaultIcon under ") + key + ")"));
  records.push_back(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayIcon").value_or("(no DisplayIcon)"));
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    // "path",index or path,index or path alone.
    std::string path = record, index = "0";
    if (!record.empty() && record.front() == '"') {
      const size_t close = record.find('"', 1);
      path = record.substr(1, close - 1);
      if (close != std::string::npos && record.compare(close + 1, 1, ",") == 0) index = record.substr(close + 2);
    } else if (const size_t comma = record.rfind(','); comma != std::string::npos) {
      path = record.substr(0, comma);
      index = record.substr(comma + 1);
    }
    EXPECT_EQ(path, folder + "\\quorvane.exe");
    ASSERT_GT(ExtractIconExA(path.c_str(), -1, nullptr, nullptr, 0), static_cast<UINT>(std::stoi(index)));
    HICON large = nullptr, small = nullptr;
    EXPECT_GT(ExtractIconExA(path.c_str(), std::stoi(index), &large, &small, 1), 0u);
    EXPECT_NE(large, nullptr);
    EXPECT_NE(small, nullptr);
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
  }
}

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
  EXPECT_NE(ReadDword(HKEY_CURRENT_USER, kUninstallKey, "NoModify").value_or(0), 1u) << "Settings > Apps offers Modify";
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUninstallKey, "NoRepair"), 1u);

  ExpectEveryIconRecordShowsTheProgramsIcon(folder);

  // Setup ran the take-over: the client is now the download client of both kinds.
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), kClient);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), kClient);
  // The user's records now start Quorvane, which hands the argument whole to the remembered
  // program (Wine's shell reads the machine's records only).
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", kRemembered);
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet", kRemembered);
  EXPECT_EQ(ReceivedThroughRecords(HKEY_CURRENT_USER, torrent_, kRemembered), std::vector<std::string>{torrent_});
  EXPECT_EQ(ReceivedThroughRecords(HKEY_CURRENT_USER, kMagnet, kRemembered), std::vector<std::string>{kMagnet});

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
  // The download clients the user picked in the chooser, not the owners of the records.
  CopyInto(RecorderPath(), kPicked);
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation", kPicked);
  WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet", kPicked);

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("install over it, run " + std::to_string(run));
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
    ExpectInstalledIn(PerUserFolder(), HKEY_CURRENT_USER);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), kRemembered);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet"), kRemembered);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), kPicked);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), kPicked);
    EXPECT_EQ(ReceivedThroughRecords(HKEY_CURRENT_USER, torrent_, kRemembered), std::vector<std::string>{torrent_});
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
    TakeHivesBefore();

    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
    ExpectInstalledIn(player, HKEY_CURRENT_USER);

    UninstallThroughTheEntry(HKEY_CURRENT_USER);
    ExpectNothingLeftIn(player);
    for (const char* kept : {"\\vlc.exe", "\\plugins\\codec.dll", "\\locale\\de\\LC_MESSAGES\\vlc.mo"})
      EXPECT_TRUE(FileExists(player + kept)) << kept;
    ExpectBothHivesAsBefore();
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
  ExpectBothHivesAsBefore();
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
  ExpectBothHivesAsBefore();
}

TEST_F(InstallerE2E, FolderPageProposesThePlayerFolderAndGoesOnWithoutAWarning) {
  const std::string player = "C:\\Players\\Zantrope";
  CopyInto(RecorderPath(), player + "\\vlc.exe");
  WriteText(HKEY_CURRENT_USER, kPlayerAppPath, "", player + "\\vlc.exe");
  TakeHivesBefore();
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
  ExpectBothHivesAsBefore();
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
  ExpectBothHivesAsBefore();
}


std::string Scope(HKEY root) { return root == HKEY_LOCAL_MACHINE ? "all users" : "per user"; }

// The exact hand-back: after install, a chooser's Download with "Remember my choice" and the
// uninstall, every value of the records is byte for byte what it was in both roots, and
// what the client changed meanwhile stays the client's. A per-user install, elevated as
// every process is under Wine, writes nothing machine-wide, the chooser's hand-back included.
TEST_F(InstallerE2E, UninstallGivesBackEveryValueExactlyAndKeepsWhatTheClientChangedMeanwhile) {
  const std::string changedTorrentCommand = "\"" + kClient + "\" --add --queue \"%1\"";
  const std::string changedMagnetCommand = "\"" + kClient + "\" --magnet --queue \"%1\"";
  struct Case {
    HKEY root;
    bool clientChangesItsCommands;
  };
  for (const Case& c : {Case{HKEY_CURRENT_USER, false}, Case{HKEY_CURRENT_USER, true},
                        Case{HKEY_LOCAL_MACHINE, false}, Case{HKEY_LOCAL_MACHINE, true}}) {
    SCOPED_TRACE(Scope(c.root) + (c.clientChangesItsCommands ? ", the client changes its commands" : ""));
    const bool allUsers = c.root == HKEY_LOCAL_MACHINE;
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + (allUsers ? " /ALLUSERS" : "")), 0u);
    const std::string folder = ReadText(c.root, kUninstallKey, "InstallLocation").value_or("<no entry>");

    const std::string clientRecord = kClient + ".args";
    DeleteFileA(clientRecord.c_str());
    if (allUsers) {
      // The shell reaches Quorvane, whose chooser hands the file to the client.
      SHELLEXECUTEINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
      info.lpFile = torrent_.c_str();
      info.nShow = SW_SHOWNORMAL;
      ASSERT_TRUE(ShellExecuteExA(&info));
      ASSERT_NE(info.hProcess, nullptr);
      UniqueHandle process(info.hProcess);
      DownloadAndRemember(GetProcessId(process.Get()));
      EXPECT_EQ(WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0);
    } else {
      ChildProcess chooser("\"" + folder + "\\quorvane.exe\" \"" + torrent_ + "\"");
      DownloadAndRemember(chooser.Id());
      EXPECT_TRUE(chooser.Wait(30000).has_value());
    }
    // Started with its own open command, arguments and all.
    EXPECT_EQ(WaitForRecord(clientRecord), (std::vector<std::string>{"--add", torrent_}));
    if (!allUsers) {
      EXPECT_EQ(RegistryLinesNamingTheProduct(MakeTempDir("machine") + "hklm.reg", "HKEY_LOCAL_MACHINE"),
                std::vector<std::string>{});
    }

    if (c.clientChangesItsCommands) {  // an update of the client, for all users
      WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", "Fetcher.Torrent");
      WriteText(HKEY_LOCAL_MACHINE, kClientTorrentKey, "", changedTorrentCommand);
      WriteText(HKEY_LOCAL_MACHINE, kMagnetCommandKey, "", changedMagnetCommand);
    }
    UninstallThroughTheEntry(c.root);
    ExpectNothingLeftIn(folder);
    if (c.clientChangesItsCommands) {
      EXPECT_EQ(ReceivedWhenOpened(torrent_, kClient), (std::vector<std::string>{"--add", "--queue", torrent_}));
      EXPECT_EQ(ReceivedWhenOpened(kMagnet, kClient), (std::vector<std::string>{"--magnet", "--queue", kMagnet}));
      EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", ""), "Fetcher.Torrent");
      EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kClientTorrentKey, ""), changedTorrentCommand);
      EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMagnetCommandKey, ""), changedMagnetCommand);
      // Beside the client's own change, nothing differs.
      WriteText(HKEY_LOCAL_MACHINE, kClientTorrentKey, "", kClientTorrentCommand);
      WriteText(HKEY_LOCAL_MACHINE, kMagnetCommandKey, "", kClientMagnetCommand);
    } else {
      ExpectClientOpensBothKinds();
    }
    ExpectBothHivesAsBefore();
  }
}

// Both installations at once, each uninstalled first in turn: the other stays installed,
// registered and opening both kinds. An administrator's own player folder (per-user App
// Paths) is no folder for an installation of every user.
TEST_F(InstallerE2E, PerUserAndAllUsersInstallationsSideBySideEachUninstalledFirstInTurn) {
  const std::string ownPlayer = "C:\\Players\\Mine";
  CopyInto(RecorderPath(), ownPlayer + "\\vlc.exe");
  WriteText(HKEY_CURRENT_USER, kPlayerAppPath, "", ownPlayer + "\\vlc.exe");
  const std::string machineFolder = ProgramFiles() + "\\Quorvane";
  TakeHivesBefore();

  for (HKEY first : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE("uninstalled first: " + Scope(first));
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /ALLUSERS"), 0u);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), machineFolder);
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /CURRENTUSER"), 0u);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation"), ownPlayer);
    WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", kRemembered);
    WriteText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet", kRemembered);

    UninstallThroughTheEntry(first);
    const HKEY other = first == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string otherFolder = other == HKEY_LOCAL_MACHINE ? machineFolder : ownPlayer;
    EXPECT_FALSE(KeyExists(first, kUninstallKey));
    EXPECT_TRUE(FileExists(otherFolder + "\\quorvane.exe"));
    EXPECT_TRUE(FileExists(otherFolder + "\\uninstall.exe"));
    EXPECT_EQ(ReadText(other, kUninstallKey, "InstallLocation"), otherFolder);
    for (const char* key : {"Software\\Classes\\Quorvane.Torrent", "Software\\Classes\\Quorvane.Magnet",
                            "Software\\Velmarc\\QuorvaneCapabilities"})
      EXPECT_TRUE(KeyExists(other, key)) << key;
    EXPECT_TRUE(ReadText(other, "Software\\RegisteredApplications", "Quorvane").has_value());
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), kRemembered);
    for (const std::string& target : {torrent_, kMagnet}) {
      const auto received = other == HKEY_LOCAL_MACHINE ? ReceivedWhenOpened(target, kRemembered)
                                                        : ReceivedThroughRecords(HKEY_CURRENT_USER, target, kRemembered);
      EXPECT_EQ(received, std::vector<std::string>{target});
    }
    if (other == HKEY_CURRENT_USER) ExpectClientOpensBothKinds();  // the machine's records are the client's again

    UninstallThroughTheEntry(other);
    ExpectNothingLeftIn(otherFolder);
    ExpectClientOpensBothKinds();
    ExpectBothHivesAsBefore();
  }
}

// One folder never holds both installations: two entries would name one uninstaller. Setup
// proposes another folder, and refuses one given with /D=.
TEST_F(InstallerE2E, BothScopesIntoOneFolderAreRefused) {
  const std::string player = "C:\\Players\\Zantrope";
  CopyInto(RecorderPath(), player + "\\vlc.exe");
  WriteText(HKEY_LOCAL_MACHINE, kPlayerAppPath, "", player + "\\vlc.exe");
  TakeHivesBefore();
  struct Case {
    HKEY first;
    std::string firstOption, secondOption, secondProposal;
  };
  for (const Case& c : {Case{HKEY_CURRENT_USER, "", " /ALLUSERS", ProgramFiles() + "\\Quorvane"},
                        Case{HKEY_LOCAL_MACHINE, " /ALLUSERS", " /CURRENTUSER", PerUserFolder()}}) {
    SCOPED_TRACE("first " + Scope(c.first));
    const HKEY second = c.first == HKEY_CURRENT_USER ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + c.firstOption), 0u);
    ASSERT_EQ(ReadText(c.first, kUninstallKey, "InstallLocation"), player);

    const auto refused = RunTreeAndWait("\"" + SetupProgram() + "\" /S" + c.secondOption + " /D=" + player);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(*refused, 0u);
    EXPECT_FALSE(KeyExists(second, kUninstallKey));
    EXPECT_TRUE(FileExists(player + "\\uninstall.exe"));

    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + c.secondOption), 0u);
    EXPECT_EQ(ReadText(second, kUninstallKey, "InstallLocation"), c.secondProposal);
    EXPECT_EQ(ReadText(c.first, kUninstallKey, "InstallLocation"), player);

    UninstallThroughTheEntry(c.first);
    UninstallThroughTheEntry(second);
    ExpectNothingLeftIn(player);
    ExpectNothingLeftIn(c.secondProposal);
    EXPECT_TRUE(FileExists(player + "\\vlc.exe"));
  }
  ExpectClientOpensBothKinds();
  ExpectBothHivesAsBefore();
}

// A silent Setup that cannot write its files says so in its exit code and leaves no entry,
// no settings and no records: a folder where the files' names are taken by folders, and a
// folder below a file (which NSIS would quietly replace with a folder of its own choice).
TEST_F(InstallerE2E, SilentInstallThatCannotWriteItsFilesFailsAndLeavesNothing) {
  const std::string blocked = "C:\\Blocked";
  for (const char* name : {"\\quorvane.exe", "\\uninstall.exe"})
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, (blocked + name).c_str(), nullptr), ERROR_SUCCESS);
  std::ofstream("C:\\A File") << "not a folder";

  for (const std::string& folder : {blocked, std::string("C:\\A File\\Quorvane")}) {
    SCOPED_TRACE(folder);
    const auto code = RunTreeAndWait("\"" + SetupProgram() + "\" /S /D=" + folder);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(FolderExists(PerUserFolder()));
    ExpectBothHivesAsBefore();
  }
  EXPECT_FALSE(FileExists(blocked + "\\quorvane.exe.new"));
  EXPECT_FALSE(FolderExists(blocked + "\\locale"));
  ExpectClientOpensBothKinds();
}

// An update while quorvane.exe runs from the folder waits for it; when it does not end, the
// update fails and leaves the earlier installation whole.
TEST_F(InstallerE2E, UpdateWhileTheProgramRunsLeavesTheEarlierInstallationWhole) {
  ASSERT_EQ(RunTreeAndWait("\"" + OlderSetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  const auto olderProgram = ReadBytes(folder + "\\quorvane.exe");
  const auto olderUninstaller = ReadBytes(folder + "\\uninstall.exe");
  ASSERT_TRUE(olderProgram.has_value());
  {
    ChooserRun running(torrent_, folder + "\\quorvane.exe");
    ASSERT_NE(running.WaitForWindow(), nullptr);
    const auto code = RunTreeAndWait("\"" + SetupProgram() + "\" /S", 120000);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0u);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), "0.9.0.0");
    EXPECT_TRUE(ReadBytes(folder + "\\quorvane.exe") == olderProgram) << "quorvane.exe was replaced";
    EXPECT_TRUE(ReadBytes(folder + "\\uninstall.exe") == olderUninstaller) << "uninstall.exe was replaced";
    for (const char* staged : {"\\quorvane.exe.new", "\\uninstall.exe.new", "\\locale\\de\\LC_MESSAGES\\quorvane.mo.new"})
      EXPECT_FALSE(FileExists(folder + staged)) << staged;
  }
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  ExpectBothHivesAsBefore();
}

// The wizard asks to close quorvane.exe while it runs from the folder: Retry asks again while
// it still runs, Cancel stops Setup and leaves the earlier installation whole, and Retry once
// it has ended goes on with the update.
TEST_F(InstallerE2E, WizardAsksToCloseTheRunningProgramAndRetriesOrCancels) {
  ASSERT_EQ(RunTreeAndWait("\"" + OlderSetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  const auto olderUninstaller = ReadBytes(folder + "\\uninstall.exe");
  ChooserRun running(torrent_, folder + "\\quorvane.exe");
  ASSERT_NE(running.WaitForWindow(), nullptr);

  // Up to the question: the folder of the earlier installation, which has no player.
  const auto askToClose = [&](SetupWizard& wizard) -> HWND {
    if (wizard.Window() == nullptr || wizard.ReachFolderPage() == nullptr) return nullptr;
    wizard.PressNext();
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = YesNoBoxOf(wizard.Id())) != nullptr; })) return nullptr;
    Click(GetDlgItem(box, IDYES));
    WaitUntil([&] { return (box = RetryBoxOf(wizard.Id())) != nullptr; }, 60000);
    return box;
  };
  {
    SetupWizard wizard("\"" + SetupProgram() + "\"");
    HWND box = askToClose(wizard);
    ASSERT_NE(box, nullptr) << "no box asked to close the program";
    const std::string text = MessageBoxText(box);
    EXPECT_NE(text.find("is running from"), std::string::npos) << text;
    EXPECT_NE(text.find(folder), std::string::npos) << text;

    Click(GetDlgItem(box, IDRETRY));  // still running: asked again
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    ASSERT_TRUE(WaitUntil([&] { return (box = RetryBoxOf(wizard.Id())) != nullptr; }, 30000)) << "not asked again";

    Click(GetDlgItem(box, IDCANCEL));
    HWND stop = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (stop = BoxOtherThan(wizard.Id(), wizard.Window())) != nullptr && stop != box; }));
    EXPECT_NE(MessageBoxText(stop).find("is running from"), std::string::npos) << MessageBoxText(stop);
    PressOk(stop);
    // Stopped: the wizard offers only to leave.
    HWND cancel = GetDlgItem(wizard.Window(), IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(cancel) && !IsWindowEnabled(GetDlgItem(wizard.Window(), kNextButton)); }))
        << DescribeProcess(wizard.Handle(), wizard.Id());
    Click(cancel);
    EXPECT_EQ(wizard.Wait(30000), 2u);
  }
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), "0.9.0.0");
  EXPECT_TRUE(ReadBytes(folder + "\\uninstall.exe") == olderUninstaller) << "uninstall.exe was replaced";
  for (const char* staged : {"\\quorvane.exe.new", "\\uninstall.exe.new", "\\locale\\de\\LC_MESSAGES\\quorvane.mo.new"})
    EXPECT_FALSE(FileExists(folder + staged)) << staged;
  {
    SetupWizard wizard("\"" + SetupProgram() + "\"");
    HWND box = askToClose(wizard);
    ASSERT_NE(box, nullptr) << "no box asked to close the program";
    EXPECT_TRUE(running.CloseAndWait().has_value());
    Click(GetDlgItem(box, IDRETRY));
    HWND next = GetDlgItem(wizard.Window(), kNextButton);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(next) == "&Finish"; }, 60000));
    Click(next);
    EXPECT_EQ(wizard.Wait(30000), 0u);
  }
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  EXPECT_FALSE(ReadBytes(folder + "\\uninstall.exe") == olderUninstaller) << "uninstall.exe was not updated";
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  ExpectBothHivesAsBefore();
}

// Waits for a file of that name to leave a folder, as Setup's probe of the folder's
// writability does just before Setup looks for a running program. Watching starts when the
// object is made.
class RemovalWatch {
 public:
  explicit RemovalWatch(const std::string& folder)
      : folder_(CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
        event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    Read();
  }
  bool WaitForRemoval(const std::wstring& name, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (reading_) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeoutMs || WaitForSingleObject(event_.Get(), timeoutMs - elapsed) != WAIT_OBJECT_0) return false;
      DWORD size = 0;
      if (!GetOverlappedResult(folder_.Get(), &overlapped_, &size, FALSE)) return false;
      for (size_t at = 0; size > 0 && at < size;) {
        const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
        if (change->Action == FILE_ACTION_REMOVED &&
            std::wstring(change->FileName, change->FileNameLength / sizeof(wchar_t)) == name)
          return true;
        if (change->NextEntryOffset == 0) break;
        at += change->NextEntryOffset;
      }
      Read();
    }
    return false;
  }

 private:
  void Read() {
    ResetEvent(event_.Get());
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.Get();
    reading_ = folder_ && ReadDirectoryChangesW(folder_.Get(), buffer_, sizeof buffer_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                                nullptr, &overlapped_, nullptr);
  }

  UniqueHandle folder_;
  UniqueHandle event_;
  OVERLAPPED overlapped_{};
  alignas(DWORD) BYTE buffer_[8192];
  bool reading_ = false;
};

// A silent update waits for quorvane.exe running from the folder, and goes on once it ends
// within its 20 seconds. The program is closed only after Setup has reached the wait (its
// probe of the folder is gone) and has stayed there for a moment without giving up.
TEST_F(InstallerE2E, SilentUpdateGoesOnOnceTheRunningProgramEndsWithinItsWait) {
  ASSERT_EQ(RunTreeAndWait("\"" + OlderSetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  ChooserRun running(torrent_, folder + "\\quorvane.exe");
  ASSERT_NE(running.WaitForWindow(), nullptr);

  RemovalWatch watch(folder);
  ChildProcess setup("\"" + SetupProgram() + "\" /S");
  ASSERT_TRUE(watch.WaitForRemoval(L"~quorvane-setup.tmp", 60000)) << "Setup never probed the folder";
  EXPECT_FALSE(WaitUntil([&] { return WaitForSingleObject(setup.Handle(), 0) == WAIT_OBJECT_0; }, 2000))
      << "Setup gave up at once";
  EXPECT_FALSE(FileExists(folder + "\\quorvane.exe.new")) << "Setup went on while the program ran";
  EXPECT_TRUE(running.CloseAndWait().has_value());

  EXPECT_EQ(setup.Wait(60000), 0u);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  ExpectInstalledIn(folder, HKEY_CURRENT_USER);
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  ExpectBothHivesAsBefore();
}

// An update whose files cannot all be staged (here the uninstaller's temporary name, the
// last one staged, is held open by another program) fails and leaves the earlier
// installation as it was: its entry, with its version, and its files. The older Setup ships
// the same quorvane.exe: its uninstaller tells the versions apart.
TEST_F(InstallerE2E, UpdateBlockedWhileStagingKeepsTheEarlierVersionAndItsFiles) {
  ASSERT_EQ(RunTreeAndWait("\"" + OlderSetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  const auto entryBefore = ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion");
  ASSERT_EQ(entryBefore, "0.9.0.0");
  const auto olderProgram = ReadBytes(folder + "\\quorvane.exe");
  const auto olderUninstaller = ReadBytes(folder + "\\uninstall.exe");
  const auto olderCatalogue = ReadBytes(folder + "\\locale\\de\\LC_MESSAGES\\quorvane.mo");
  ASSERT_TRUE(olderProgram && olderUninstaller && olderCatalogue);
  const std::string held = folder + "\\uninstall.exe.new";
  {
    UniqueHandle holder(CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(holder) << "could not hold " << held;
    const auto hivesWithTheOlder = Hives();

    const auto code = RunTreeAndWait("\"" + SetupProgram() + "\" /S", 120000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 2u);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), "0.9.0.0");
    EXPECT_TRUE(ReadBytes(folder + "\\quorvane.exe") == olderProgram) << "quorvane.exe was replaced";
    EXPECT_TRUE(ReadBytes(folder + "\\uninstall.exe") == olderUninstaller) << "uninstall.exe was replaced";
    EXPECT_TRUE(ReadBytes(folder + "\\locale\\de\\LC_MESSAGES\\quorvane.mo") == olderCatalogue);
    for (const char* staged : {"\\quorvane.exe.new", "\\locale\\de\\LC_MESSAGES\\quorvane.mo.new"})
      EXPECT_FALSE(FileExists(folder + staged)) << staged;
    ExpectBothHivesAs(hivesWithTheOlder);
  }
  ASSERT_TRUE(DeleteFileA(held.c_str()));
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(folder);
  ExpectBothHivesAsBefore();
}

// A folder still to be made, whose nearest existing parent refuses a new file: the folder page
// says it cannot be written and stays, a silent Setup stops with exit code 2, and nothing is
// made. Under Wine as root no ordinary folder refuses (a read-only attribute on a folder is
// ignored), and the folders that do are kept from the check by NSIS's own page, which
// disables Install for a folder below a file and for one on /proc (no free space there): a
// folder taking the name of Setup's probe file stands for a folder the user may not write.
TEST_F(InstallerE2E, AFolderToBeMadeWhoseParentRefusesFilesIsRefused) {
  const std::string parent = "C:\\Locked";
  ASSERT_EQ(SHCreateDirectoryExA(nullptr, (parent + "\\~quorvane-setup.tmp").c_str(), nullptr), ERROR_SUCCESS);
  const std::string folder = parent + "\\Quorvane\\Here";
  {
    SetupWizard wizard("\"" + SetupProgram() + "\" /D=" + folder);
    ASSERT_NE(wizard.Window(), nullptr);
    HWND field = wizard.ReachFolderPage();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(TextOf(field), folder);

    wizard.PressNext();
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = BoxOtherThan(wizard.Id(), wizard.Window())) != nullptr; }));
    const std::string text = MessageBoxText(box);
    EXPECT_NE(text.find("Setup cannot write to"), std::string::npos) << text;
    EXPECT_NE(text.find(folder), std::string::npos) << text;
    PressOk(box);
    ASSERT_TRUE(WaitUntil([&] { return BoxOtherThan(wizard.Id(), wizard.Window()) == nullptr; }));
    EXPECT_TRUE(IsWindowVisible(field)) << "still on the folder page";

    Click(GetDlgItem(wizard.Window(), IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return (box = YesNoBoxOf(wizard.Id())) != nullptr; })) << "no question to quit";
    Click(GetDlgItem(box, IDYES));
    EXPECT_TRUE(wizard.Wait(30000).has_value());
  }
  EXPECT_FALSE(FolderExists(parent + "\\Quorvane"));

  EXPECT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /D=" + folder), 2u);
  EXPECT_FALSE(FolderExists(parent + "\\Quorvane"));
  ExpectBothHivesAsBefore();
}

// Keys that were there before the installation, empty or not, stay after its uninstall, for
// either scope: the classes key of the user, the key of the user's uninstall entries and the
// lists of registered applications.
TEST_F(InstallerE2E, KeysThatWereThereStayAfterTheUninstallEvenWhenEmpty) {
  for (const auto& [root, key] : {std::pair{HKEY_CURRENT_USER, "Software\\Classes"},
                                  std::pair{HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
                                  std::pair{HKEY_CURRENT_USER, "Software\\RegisteredApplications"},
                                  std::pair{HKEY_LOCAL_MACHINE, "Software\\RegisteredApplications"}}) {
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr), ERROR_SUCCESS) << key;
    RegCloseKey(made);
  }
  TakeHivesBefore();
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(Scope(root));
    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + (root == HKEY_LOCAL_MACHINE ? " /ALLUSERS" : "")), 0u);
    EXPECT_TRUE(ReadText(root, "Software\\RegisteredApplications", "Quorvane").has_value());
    UninstallThroughTheEntry(root);
    ExpectBothHivesAsBefore();
  }
}

// The client's originals of other types than a plain string, in the installation's own root
// (per user for a per-user client): commands as expandable strings and an icon stored as a
// number come back with their type and bytes. The client here names its ProgID
// "Torrent File", as Quorvane does, so that the torrent record's values are the ones
// Quorvane writes over.
TEST_F(InstallerE2E, UninstallGivesBackOriginalsOfOtherTypesByteForByte) {
  const std::string expandedClient = "%SystemDrive%" + kClient.substr(2);
  const auto putExpand = [](HKEY root, const std::string& key, const std::string& data) {
    ASSERT_EQ(RegSetKeyValueA(root, key.c_str(), nullptr, REG_EXPAND_SZ, data.c_str(), DWORD(data.size() + 1)),
              ERROR_SUCCESS) << key;
  };
  const auto putDword = [](HKEY root, const std::string& key, DWORD value) {
    ASSERT_EQ(RegSetKeyValueA(root, key.c_str(), nullptr, REG_DWORD, &value, sizeof value), ERROR_SUCCESS) << key;
  };
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(Scope(root));
    WriteText(root, "Software\\Classes\\.torrent", "", "Torrent File");
    WriteText(root, "Software\\Classes\\Torrent File", "", "Fetcher torrent");
    putDword(root, "Software\\Classes\\Torrent File\\DefaultIcon", 1);
    putExpand(root, "Software\\Classes\\Torrent File\\shell\\open\\command", "\"" + expandedClient + "\" --add \"%1\"");
    WriteText(root, "Software\\Classes\\Magnet", "", "URL:Magnet link");
    WriteText(root, "Software\\Classes\\Magnet", "URL Protocol", "");
    putDword(root, "Software\\Classes\\Magnet\\DefaultIcon", 2);
    putExpand(root, kMagnetCommandKey, "\"" + expandedClient + "\" --magnet \"%1\"");
    if (root == HKEY_LOCAL_MACHINE) ExpectClientOpensBothKinds();  // through the expanded commands
    TakeHivesBefore();

    ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + (root == HKEY_LOCAL_MACHINE ? " /ALLUSERS" : "")), 0u);
    const std::string folder = ReadText(root, kUninstallKey, "InstallLocation").value_or("<no entry>");
    const std::string command = "\"" + folder + "\\quorvane.exe\" \"%1\"";
    EXPECT_EQ(ReadText(root, "Software\\Classes\\Torrent File\\shell\\open\\command", ""), command);
    EXPECT_EQ(ReadText(root, kMagnetCommandKey, ""), command);
    EXPECT_EQ(ReadText(root, "Software\\Classes\\Magnet\\DefaultIcon", ""), folder + "\\quorvane.exe,0");

    UninstallThroughTheEntry(root);
    ExpectNothingLeftIn(folder);
    ExpectClientOpensBothKinds();
    ExpectBothHivesAsBefore();
  }
}

// The wizard says why a folder of the other installation cannot be used and proposes the
// usual one of its own kind in its place.
TEST_F(InstallerE2E, FolderPageRefusesTheOtherInstallationsFolderAndProposesAnother) {
  const std::string shared = "C:\\Shared";
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S /D=" + shared), 0u);

  SetupWizard wizard("\"" + SetupProgram() + "\" /ALLUSERS /D=" + shared);
  ASSERT_NE(wizard.Window(), nullptr);
  HWND field = wizard.ReachFolderPage();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(TextOf(field), shared);
  wizard.PressNext();
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND window : WindowsOf(wizard.Id(), "#32770"))
      if (window != wizard.Window()) box = window;
    return box != nullptr;
  }));
  const std::string text = MessageBoxText(box);
  const std::string proposed = ProgramFiles() + "\\Quorvane";
  EXPECT_NE(text.find("is installed for you alone in"), std::string::npos) << text;
  EXPECT_NE(text.find(proposed), std::string::npos) << text;
  PressOk(box);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(field) == proposed; })) << TextOf(field);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));

  wizard.PressNext();  // no player there: go on regardless
  ASSERT_TRUE(WaitUntil([&] { return (box = YesNoBoxOf(wizard.Id())) != nullptr; }));
  Click(GetDlgItem(box, IDYES));
  HWND next = GetDlgItem(wizard.Window(), kNextButton);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(next) == "&Finish"; }, 60000));
  Click(next);
  EXPECT_EQ(wizard.Wait(30000), 0u);
  EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), proposed);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation"), shared);

  UninstallThroughTheEntry(HKEY_LOCAL_MACHINE);
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(shared);
  ExpectNothingLeftIn(proposed);
  ExpectBothHivesAsBefore();
}

// When quorvane.exe ends a silent run with an error, Setup stops and takes its files away
// again, and the uninstaller stops with exit code 2 and removes nothing, so that the
// installation can still be uninstalled once the program runs again. Setup's take-over fails
// when the record it must read to find the earlier owner is of the wrong type (a setting of
// the wrong type no longer stops it), which stays as it was; the uninstall's run fails
// through a stand-in in the program's place that ends with an error.
TEST_F(InstallerE2E, SilentSetupAndUninstallStopWhenTheProgramFails) {
  const DWORD wrongTyped = 7;
  ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", nullptr, REG_DWORD, &wrongTyped,
                            sizeof wrongTyped),
            ERROR_SUCCESS);
  const auto withTheBrokenRecord = Hives();
  const auto code = RunTreeAndWait("\"" + SetupProgram() + "\" /S");
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0u);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_FALSE(FolderExists(PerUserFolder()));
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", ""), wrongTyped);
  ExpectBothHivesAs(withTheBrokenRecord);

  WriteText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", "Fetcher.Torrent");
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
  const std::string program = PerUserFolder() + "\\quorvane.exe";
  const std::string kept = MakeTempDir("program") + "quorvane.exe";
  ASSERT_TRUE(CopyTo(program, kept));
  ASSERT_TRUE(CopyTo(RecorderPath(), program));
  {
    // The stand-in ends with 2 when it cannot write its record.
    ScopedEnv failing("QV_RECORD_FILE", "C:\\No Such Folder\\record.bin");
    EXPECT_EQ(UninstallSilentlyWithItsExitCode(PerUserFolder()), 2u);
  }
  ExpectInstalledIn(PerUserFolder(), HKEY_CURRENT_USER);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));

  ASSERT_TRUE(CopyTo(kept, program));
  UninstallThroughTheEntry(HKEY_CURRENT_USER);
  ExpectNothingLeftIn(PerUserFolder());
  ExpectClientOpensBothKinds();
  ExpectBothHivesAsBefore();
}

// The whole of both hives after an installation was taken over by hand and uninstalled,
// against the export before it: every change left, what Wine itself changes aside.
class HandTakeOverE2E : public InstallerE2E {
 protected:
  void SetUp() override {
    InstallerE2E::SetUp();
    clientRecords_ = AssociationRecords();
  }

  // Setup for the scope, then the take-over by hand: with no argument, as a user starts it
  // (OK on the box that reports it), or with /silent and no scope.
  std::string InstallAndTakeOverByHand(bool allUsers, bool withBox) {
    const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    EXPECT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S" + (allUsers ? " /ALLUSERS" : "")), 0u);
    const std::string folder = ReadText(root, kUninstallKey, "InstallLocation").value_or("<no entry>");
    const std::string program = folder + "\\quorvane.exe";
    if (withBox) {
      ChildProcess run("\"" + program + "\"");
      const auto box = WaitForMessageBox(run.Id(), "Zantrope", 30000);
      EXPECT_TRUE(box.has_value()) << "no box reported the take-over";
      if (box) {
        EXPECT_NE(box->text.find("successfully associated"), std::string::npos) << box->text;
        PressOk(box->window);
      }
      EXPECT_EQ(run.Wait(30000), 0u);
    } else {
      EXPECT_EQ(RunTreeAndWait("\"" + program + "\" /silent"), 0u);
    }
    // Written in the installation's scope, and only there.
    const std::string command = "\"" + program + "\" \"%1\"";
    const std::string ownProgId = "Software\\Classes\\Quorvane.Torrent\\shell\\open\\command";
    EXPECT_EQ(ReadText(root, ownProgId, ""), command);
    EXPECT_FALSE(KeyExists(allUsers ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, "Software\\Classes\\Quorvane.Torrent"));
    return folder;
  }

  void ExpectAsBefore() {
    ExpectClientOpensBothKinds();
    EXPECT_EQ(AssociationRecords(), clientRecords_) << "the client's records, byte for byte";
    ExpectBothHivesAsBefore();
  }

  std::string clientRecords_;
};

TEST_F(HandTakeOverE2E, AllUsersInstallationTakenOverByHandAndUninstalledLeavesBothHivesAsBefore) {
  const std::string folder = InstallAndTakeOverByHand(true, true);
  EXPECT_EQ(UninstallSilentlyWithItsExitCode(folder), 0u);
  ExpectNothingLeftIn(folder);
  ExpectAsBefore();
}

TEST_F(HandTakeOverE2E, PerUserInstallationTakenOverByHandAndUninstalledLeavesBothHivesAsBefore) {
  const std::string folder = InstallAndTakeOverByHand(false, false);
  EXPECT_EQ(UninstallSilentlyWithItsExitCode(folder), 0u);
  ExpectNothingLeftIn(folder);
  ExpectAsBefore();
}

// The uninstall reads no setting it needs: with all four settings of one wrong type it still
// completes and leaves nothing of Quorvane (one Setup run a type: no value stops it).
struct WrongType {
  const char* name;
  DWORD type;
  std::string data;
};

class WrongTypedSettingsE2E : public InstallerE2E, public ::testing::WithParamInterface<WrongType> {};

TEST_P(WrongTypedSettingsE2E, SilentUninstallCompletesAndLeavesNothingOfQuorvane) {
  ASSERT_EQ(RunTreeAndWait("\"" + SetupProgram() + "\" /S"), 0u);
  const std::string folder = PerUserFolder();
  for (const char* setting : {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"})
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey.c_str(), setting, GetParam().type, GetParam().data.data(),
                              static_cast<DWORD>(GetParam().data.size())),
              ERROR_SUCCESS)
        << setting;

  EXPECT_EQ(UninstallSilentlyWithItsExitCode(folder), 0u);

  ExpectNothingLeftIn(folder);
  EXPECT_FALSE(FolderExists(folder));
  ExpectAssociationsGivenBackAndNoTrace();
}

INSTANTIATE_TEST_SUITE_P(Types, WrongTypedSettingsE2E,
                         ::testing::Values(WrongType{"Dword", REG_DWORD, std::string("\1\0\0\0", 4)},
                                           WrongType{"Binary", REG_BINARY, std::string("\xC0\0", 2)},
                                           WrongType{"MultiString", REG_MULTI_SZ, std::string("C:\\a.exe\0\0", 10)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::test
