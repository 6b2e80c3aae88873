// Opening a torrent through the shell with a remembered program that is Quorvane itself, a
// copy of it, its uninstaller, a program that opens it through the shell again, or a
// program that is gone: the user gets the chooser, never a
// chain of processes, the uninstaller or a silent end.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/RtlText.h"
#include "ui/tests/ChooserProbe_win.h"
#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {
namespace {

constexpr const char* kSettingsKey = "Software\\Velmarc\\Quorvane";

void PutString(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

// The running processes whose program is one of these paths (letter case not counting).
std::vector<DWORD> ProcessesOf(const std::set<std::string>& programs) {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    const std::string program = ProgramOf(entry.th32ProcessID);
    for (const std::string& wanted : programs)
      if (SameTextAscii(program, wanted)) found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

// The chooser window of one of these processes; null when none shows.
HWND ChooserOf(const std::vector<DWORD>& processes) {
  for (const DWORD process : processes)
    if (const auto windows = WindowsOf(process, "TfMain"); !windows.empty()) return windows.front();
  return nullptr;
}

class HandOffGuardE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes association records: only into the test's own Wine prefix.
    if (!RunningUnderWine()) GTEST_SKIP() << "writes association records; runs only under Wine";
    ASSERT_TRUE(CopyTo(ProductPath(), copy_));
    ASSERT_TRUE(CopyTo(ProductPath(), renamedCopy_));
    ASSERT_TRUE(CopyTo(RecorderPath(), copyUninstaller_));
    ASSERT_TRUE(CopyTo(RecorderPath(), client_));
    // Wine's shell follows the machine's classes only; the take-over writes them too.
    ASSERT_EQ(RunAndWait("\"" + ProductPath() + "\" /silent"), 0u);
    CloseHandle(CreateFileA(torrent_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  void TearDown() override {
    if (!RunningUnderWine()) return;
    RunAndWait("\"" + ProductPath() + "\" /unregister /silent");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmarc", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteTreeA(key, "Quorvane");
      RegCloseKey(key);
    }
  }

  void Remember(const std::string& program) { PutString(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", program); }

  // Opens the torrent through the shell and waits for a chooser of one of the programs,
  // counting their processes all the while; closes the chooser and returns the most seen at
  // once, or 0 when no chooser came.
  size_t OpenAndCountUntilTheChooser(const std::set<std::string>& programs, std::string* unstartedLine = nullptr) {
    size_t most = 0;
    HWND chooser = nullptr;
    const intptr_t opened =
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", torrent_.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(opened, 32);
    WaitUntil([&] {
      const std::vector<DWORD> running = ProcessesOf(programs);
      most = std::max(most, running.size());
      chooser = ChooserOf(running);
      return chooser != nullptr;
    });
    if (chooser == nullptr) return 0;
    if (unstartedLine != nullptr) {
      const ControlDescription line = DescribeControl(chooser, ChooserId::lUnstarted);
      *unstartedLine = line.visible ? line.shownText : std::string();
    }
    PostMessageA(chooser, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] {
      const std::vector<DWORD> running = ProcessesOf(programs);
      most = std::max(most, running.size());
      return running.empty();
    })) << "the chooser's process ended";
    return most;
  }

  std::string dir_ = MakeTempDir("handoff guard");
  std::string copy_ = dir_ + "quorvane.exe";
  std::string renamedCopy_ = dir_ + "zantrope-helper.exe";
  std::string copyUninstaller_ = dir_ + "uninstall.exe";  // a stand-in that records a start
  std::string client_ = dir_ + "client.exe";
  std::string torrent_ = dir_ + "Some Movie.torrent";
  std::string record_ = dir_ + "record.bin";
  ScopedEnv recordTo_{"QV_RECORD_FILE", record_};
};

TEST_F(HandOffGuardE2E, QuorvaneItsCopiesOrItsUninstallerRememberedOpenTheChooserWithoutAChain) {
  const std::set<std::string> ours{ProductPath(), copy_, renamedCopy_};
  // A program that opens its argument through the shell again reaches Quorvane by the
  // records, whatever its name: the mark it inherits from the hand-off stops the chain.
  char system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  const std::string reopener = std::string(system) + "\\start.exe";
  for (const std::string& remembered : {ProductPath(), copy_, renamedCopy_, copyUninstaller_, reopener}) {
    SCOPED_TRACE(remembered);
    DeleteFileA(record_.c_str());
    Remember(remembered);
    std::string line;
    const size_t most = OpenAndCountUntilTheChooser(ours, &line);
    EXPECT_GE(most, 1u) << "a chooser showed";
    EXPECT_EQ(line, "") << "no complaint: such a program is simply no remembered one";
    EXPECT_LE(most, 2u) << "Quorvane processes at once";
    EXPECT_FALSE(ReadBytes(record_).has_value()) << "the uninstaller was started";
  }
}

TEST_F(HandOffGuardE2E, ARememberedProgramThatIsGoneBringsTheChooserBackAndStaysRemembered) {
  const std::string player = dir_ + "vlc.exe";  // Play remembered, but no player there
  ASSERT_TRUE(DeleteFileA(client_.c_str()));     // a client uninstalled after it was remembered
  for (const std::string& remembered : {player, client_}) {
    SCOPED_TRACE(remembered);
    Remember(remembered);
    std::string line;
    EXPECT_EQ(OpenAndCountUntilTheChooser({ProductPath()}, &line), 1u);
    // Named as the chooser names programs: by its file name, when it is gone.
    const std::string name = remembered.substr(remembered.rfind('\\') + 1, remembered.rfind('.') - remembered.rfind('\\') - 1);
    EXPECT_EQ(line, name + " could not be started: choose again.") << "the line that says why";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "DefaultExe", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::string(value), remembered) << "remembered until the user chooses again";
  }
}

}  // namespace
}  // namespace qv::test
