// The settings window of the real quorvane.exe under Wine (quorvane.exe /settings), as a user
// meets it: a copy of the program that took both kinds over from a download client, another
// client installed beside it, a recording stand-in as the player; driven by the keyboard
// alone, read as screen readers read it, and followed through the shell afterwards. Each
// stand-in records its arguments in "<its path>.args".
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/AnsiText_win.h"
#include "tests/support/RealInput_win.h"
#include "tests/support/AppMode_win.h"
#include "tests/support/Process_win.h"
#include "tests/support/Screenshot_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/ChooserIds.h"
#include "ui/Palette.h"
#include "ui/SettingsIds.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

constexpr const char* kSettingsKey = "Software\\Velmarc\\Quorvane";
constexpr const char* kClasses = "Software\\Classes\\";
constexpr const char* kMagnetLink = "magnet:?xt=urn:btih:0123456789&dn=Some.Movie.2010";

// --- the registry, written and read as a test -------------------------------------------------

void PutText(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
  ASSERT_EQ(RegSetKeyValueA(root, path.c_str(), name.empty() ? nullptr : name.c_str(), REG_SZ, data.c_str(),
                            static_cast<DWORD>(data.size() + 1)),
            ERROR_SUCCESS)
      << path << "\\" << name;
}

std::optional<std::string> Setting(const std::string& name) {
  char buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

void DeleteTree(HKEY root, const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  HKEY parent = nullptr;
  if (RegOpenKeyExA(root, path.substr(0, cut).c_str(), 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS) return;
  RegDeleteTreeA(parent, path.substr(cut + 1).c_str());
  RegCloseKey(parent);
}

// Whatever a run of these tests may leave: the settings, Quorvane's records and registration,
// and the two clients' records, under both roots.
void ForgetEverything() {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const char* key : {"Software\\Velmarc\\Quorvane", "Software\\Velmarc\\QuorvaneBackup",
                            "Software\\Velmarc\\QuorvaneCapabilities"})
      DeleteTree(root, key);
    for (const char* key : {".torrent", "Torrent File", "Magnet", "Fetcher.Torrent", "Pico.Torrent", "Pico.Magnet",
                            "Quorvane.Torrent", "Quorvane.Magnet"})
      DeleteTree(root, std::string(kClasses) + key);
    HKEY applications = nullptr;
    if (RegOpenKeyExA(root, "Software\\RegisteredApplications", 0, KEY_ALL_ACCESS, &applications) == ERROR_SUCCESS) {
      RegDeleteValueA(applications, "Quorvane");
      RegCloseKey(applications);
    }
  }
}

// The keys the settings window may write, as `reg export` gives them, key by key ("" for a
// key that does not exist).
std::string Exported(const std::string& dir) {
  std::string all;
  const char* keys[] = {"HKCU\\Software\\Velmarc", "HKLM\\Software\\Velmarc", "HKCU\\Software\\Classes\\.torrent",
                        "HKCU\\Software\\Classes\\Torrent File", "HKCU\\Software\\Classes\\Magnet",
                        "HKLM\\Software\\Classes\\.torrent", "HKLM\\Software\\Classes\\Torrent File",
                        "HKLM\\Software\\Classes\\Magnet", "HKLM\\Software\\Classes\\Fetcher.Torrent"};
  for (const char* key : keys) {
    const std::string file = dir + "export.reg";
    DeleteFileA(file.c_str());
    const auto code = RunAndWait("reg.exe export \"" + std::string(key) + "\" \"" + file + "\" /y");
    all += std::string("[") + key + "] exit " + (code ? std::to_string(*code) : "none") + "\n";
    all += ReadBytes(file).value_or("") + "\n";
  }
  return all;
}

// --- input and reading --------------------------------------------------------------------------

// A BSTR owned for a scope.
class Text {
 public:
  ~Text() { SysFreeString(text_); }
  BSTR* Out() { return &text_; }
  std::string Value() const { return text_ != nullptr ? Utf8(std::wstring(text_, SysStringLen(text_))) : std::string(); }

 private:
  BSTR text_ = nullptr;
};

// A control as a screen reader reads it when the focus comes to it.
struct Heard {
  std::string name;
  long state = 0;
};

// The focus events of one process, each read at once as a reader reads it: the accessible
// object of the event's window and child (AccessibleObjectFromEvent), its name and state.
class FocusReader {
 public:
  explicit FocusReader(DWORD processId) {
    reader_ = this;
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, Record, processId, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~FocusReader() {
    UnhookWinEvent(hook_);
    reader_ = nullptr;
  }
  // Runs this thread's messages (the hook's events come with them) until a focus event came
  // on another window than `from` and was read.
  std::optional<Heard> WaitForFocusAwayFrom(HWND from, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      while (!heard_.empty()) {
        const auto [window, heard] = heard_.front();
        heard_.erase(heard_.begin());
        if (window != from) {
          last_ = window;
          return heard;
        }
      }
      Sleep(20);
    }
    return std::nullopt;
  }
  HWND Last() const { return last_; }
  void Forget() { heard_.clear(); }

 private:
  static void CALLBACK Record(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (reader_ == nullptr || object != OBJID_CLIENT) return;
    IAccessible* accessible = nullptr;
    VARIANT item{};
    if (AccessibleObjectFromEvent(window, object, child, &accessible, &item) != S_OK || accessible == nullptr) return;
    Heard heard;
    Text name;
    accessible->get_accName(item, name.Out());
    heard.name = name.Value();
    VARIANT answer{};
    if (accessible->get_accState(item, &answer) == S_OK && answer.vt == VT_I4) heard.state = answer.lVal;
    VariantClear(&answer);
    accessible->Release();
    reader_->heard_.push_back({window, heard});
  }
  static inline FocusReader* reader_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<std::pair<HWND, Heard>> heard_;
  HWND last_ = nullptr;
};

// --- the fixture ------------------------------------------------------------------------------

class SettingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes association records: only into the test's own Wine prefix.
    if (!RunningUnderWine()) GTEST_SKIP() << "writes association records; runs only under Wine";
    ForgetEverything();
    ASSERT_TRUE(CopyTo(ProductPath(), product_));
    ASSERT_TRUE(CopyTo(RecorderPath(), player_));
    CreateDirectoryA((dir_ + "Fetcher").c_str(), nullptr);
    CreateDirectoryA((dir_ + "Pico").c_str(), nullptr);
    ASSERT_TRUE(CopyTo(RecorderPath(), fetcher_));
    ASSERT_TRUE(CopyTo(RecorderPath(), pico_));
    // The client that had both kinds before Quorvane, and another that declares both. Wine's
    // shell follows the machine's classes only.
    const std::string classes = kClasses;
    PutText(HKEY_LOCAL_MACHINE, classes + ".torrent", "", "Fetcher.Torrent");
    PutText(HKEY_LOCAL_MACHINE, classes + "Fetcher.Torrent\\shell\\open\\command", "", "\"" + fetcher_ + "\" \"%1\"");
    PutText(HKEY_LOCAL_MACHINE, classes + "Magnet", "URL Protocol", "");
    PutText(HKEY_LOCAL_MACHINE, classes + "Magnet\\shell\\open\\command", "", "\"" + fetcher_ + "\" \"%1\"");
    PutText(HKEY_LOCAL_MACHINE, classes + "Pico.Torrent\\shell\\open\\command", "", "\"" + pico_ + "\" --add \"%1\"");
    PutText(HKEY_LOCAL_MACHINE, classes + "Pico.Magnet\\shell\\open\\command", "", "\"" + pico_ + "\" --magnet \"%1\"");
    PutText(HKEY_LOCAL_MACHINE, classes + ".torrent\\OpenWithProgids", "Pico.Torrent", "");
    PutText(HKEY_LOCAL_MACHINE, classes + "magnet\\OpenWithProgids", "Pico.Magnet", "");
    // Quorvane takes both kinds over, as Setup has it do.
    ASSERT_EQ(RunAndWait("\"" + product_ + "\" /silent"), 0u);
    ASSERT_EQ(Setting("DefaultAssociation"), fetcher_);
    HANDLE file = CreateFileA(torrent_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  void TearDown() override {
    if (!RunningUnderWine()) return;
    settings_.reset();
    RunAndWait("\"" + product_ + "\" /unregister /silent");
    ForgetEverything();
  }

  // Starts quorvane.exe /settings and waits for its window, in front.
  HWND OpenSettings() {
    settings_.emplace("\"" + product_ + "\" /settings");
    const HWND window = WaitForWindow(settings_->Id(), std::string(kSettingsClass), "", 20000);
    EXPECT_NE(window, nullptr) << "no settings window: " << DescribeProcess(settings_->Handle(), settings_->Id());
    if (window != nullptr) {
      EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, 10000)) << "not in front";
    }
    return window;
  }
  HWND Control(HWND window, bool magnet, SettingsId id) { return GetDlgItem(window, SettingsControlId(magnet, id)); }
  bool Checked(HWND window, bool magnet, SettingsId id) {
    return SendMessageA(Control(window, magnet, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Waits until the settings window is gone and its run has ended with 0.
  bool Closes(DWORD timeoutMs = 15000) {
    const auto code = settings_->Wait(timeoutMs);
    return code == 0u;
  }
  std::optional<std::vector<std::string>> Record(const std::string& program, DWORD timeoutMs = 15000) {
    return WaitForRecord(program + ".args", timeoutMs);
  }
  // Opens the file or link as Explorer and browsers do.
  void ShellOpen(const std::string& target) {
    const intptr_t opened =
        reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(opened, 32) << target;
  }
  // The chooser of a run started through the shell, or null when none came.
  HWND WaitForChooser(DWORD timeoutMs = 15000) {
    HWND chooser = nullptr;
    WaitUntil(
        [&] {
          EnumWindows(
              [](HWND window, LPARAM found) -> BOOL {
                if (IsWindowVisible(window) && ClassOf(window) == kChooserClass) {
                  *reinterpret_cast<HWND*>(found) = window;
                  return FALSE;
                }
                return TRUE;
              },
              reinterpret_cast<LPARAM>(&chooser));
          return chooser != nullptr;
        },
        timeoutMs);
    return chooser;
  }

  std::string dir_ = MakeTempDir("settings window");
  std::string product_ = dir_ + "quorvane.exe";
  std::string player_ = dir_ + "vlc.exe";
  std::string fetcher_ = dir_ + "Fetcher\\fetcher.exe";
  std::string pico_ = dir_ + "Pico\\pico.exe";
  std::string torrent_ = dir_ + "Some.Movie.2010.torrent";
  std::optional<ChildProcess> settings_;
  ScopedEnv recordBesideTheProgram_{"QV_RECORD_FILE", ""};
  ScopedEnv language_{"LANGUAGE", "en"};
};

// The chooser of a run started through the shell, driven by its keys: "Remember my choice"
// ticked (Tab to it, Space, Shift+Tab back) when asked, then Space on Play or Download.
void AnswerChooser(HWND chooser, ChooserId action, bool remember) {
  const auto focusOn = [&](ChooserId id) {
    return WaitUntil([&] { return FocusedControl(chooser) == static_cast<int>(id); }, 10000);
  };
  ASSERT_TRUE(focusOn(ChooserId::pPlay)) << "the chooser has no focus";
  if (remember) {
    for (const ChooserId id : {ChooserId::pDownload, ChooserId::bSelectApp, ChooserId::cbRemember}) {
      Tap(VK_TAB);
      ASSERT_TRUE(focusOn(id));
    }
    Tap(VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return DescribeControl(chooser, ChooserId::cbRemember).checked; }, 10000));
    for (const ChooserId id : {ChooserId::bSelectApp, ChooserId::pDownload, ChooserId::pPlay}) {
      Tap(VK_TAB, true);
      ASSERT_TRUE(focusOn(id));
    }
  }
  if (action == ChooserId::pDownload) {
    Tap(VK_TAB);
    ASSERT_TRUE(focusOn(ChooserId::pDownload));
  }
  Tap(VK_SPACE);
}

// Tab through every control and back, as a screen reader follows the focus; then each kind's
// settings changed with the arrow keys alone and kept with Enter, and the shell goes where
// they say.
TEST_F(SettingsWindow, TheKeyboardAloneReachesAndChangesEverySettingAndReadersNameEachControl) {
  const HWND window = OpenSettings();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::rbAsk); }))
      << "the focus starts on the torrent files' choice";
  FocusReader reader(settings_->Id());
  // Under Wine the standard controls are read by their texts: a drop-down list by the entry
  // it shows. Open them with Quorvane is hidden (Quorvane opens both kinds), Apply has
  // nothing to apply.
  const std::vector<std::string> forwards = {"fetcher", "Another app...", "Ask me every time", "fetcher",
                                             "Another app...", "OK", "Cancel", "Ask me every time"};
  HWND at = FocusedWindow(window);
  std::vector<std::string> heard;
  for (size_t i = 0; i < forwards.size(); ++i) {
    Tap(VK_TAB);
    const std::optional<Heard> next = reader.WaitForFocusAwayFrom(at);
    ASSERT_TRUE(next.has_value()) << "Tab " << i << " moved no focus; heard so far " << testing::PrintToString(heard);
    EXPECT_NE(next->state & STATE_SYSTEM_FOCUSED, 0) << next->name;
    heard.push_back(next->name);
    at = reader.Last();
  }
  EXPECT_EQ(heard, forwards);
  EXPECT_EQ(at, Control(window, false, SettingsId::rbAsk));
  Tap(VK_TAB, true);
  const std::optional<Heard> back = reader.WaitForFocusAwayFrom(at);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, "Cancel");
  at = reader.Last();
  Tap(VK_TAB);
  ASSERT_TRUE(reader.WaitForFocusAwayFrom(at).has_value());
  at = reader.Last();

  // Torrent files: Play & Download, and the other client.
  Tap(VK_DOWN);
  std::optional<Heard> next = reader.WaitForFocusAwayFrom(at);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->name, "Play & Download with Zantrope");
  EXPECT_TRUE(WaitUntil([&] { return Checked(window, false, SettingsId::rbPlay); })) << "the arrow chose it";
  at = reader.Last();
  Tap(VK_TAB);
  ASSERT_TRUE((next = reader.WaitForFocusAwayFrom(at)).has_value());
  EXPECT_EQ(at = reader.Last(), Control(window, false, SettingsId::cmbClient));
  Tap(VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return TextOf(Control(window, false, SettingsId::cmbClient)) == "pico"; }));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kSettingsApplyId))) << "Apply has something to apply";
  // Magnet links: Download with the client, the client that had them.
  for (int i = 0; i < 2; ++i) {
    Tap(VK_TAB);
    ASSERT_TRUE(reader.WaitForFocusAwayFrom(at).has_value());
    at = reader.Last();
  }
  EXPECT_EQ(at, Control(window, true, SettingsId::rbAsk));
  for (const char* name : {"Play & Download with Zantrope", "Download with the client"}) {
    Tap(VK_DOWN);
    ASSERT_TRUE((next = reader.WaitForFocusAwayFrom(at)).has_value());
    EXPECT_EQ(next->name, name);
    at = reader.Last();
  }
  EXPECT_TRUE(WaitUntil([&] { return Checked(window, true, SettingsId::rbDownload); }));
  EXPECT_FALSE(Checked(window, true, SettingsId::rbAsk) || Checked(window, true, SettingsId::rbPlay));
  Tap(VK_RETURN);
  EXPECT_TRUE(Closes()) << "Enter is OK";

  EXPECT_EQ(Setting("DefaultExe"), player_);
  EXPECT_EQ(Setting("DefaultAssociation"), pico_);
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), fetcher_);
  // Through the shell: the torrent goes straight to the player, the link straight to the client.
  ShellOpen(torrent_);
  const auto played = Record(player_);
  ASSERT_TRUE(played.has_value()) << "the player did not get the torrent";
  EXPECT_EQ(*played, std::vector<std::string>{torrent_});
  ShellOpen(kMagnetLink);
  const auto downloaded = Record(fetcher_);
  ASSERT_TRUE(downloaded.has_value()) << "the client did not get the link";
  EXPECT_EQ(*downloaded, std::vector<std::string>{kMagnetLink});
  EXPECT_EQ(WaitForChooser(1000), nullptr) << "no chooser on the way";
}

TEST_F(SettingsWindow, AskMeEveryTimeAfterARememberedPlayBringsTheChooserBackThroughTheShell) {
  // Play & Download with "Remember my choice", as the user chose it in the chooser.
  ShellOpen(torrent_);
  HWND chooser = WaitForChooser();
  ASSERT_NE(chooser, nullptr);
  ASSERT_NO_FATAL_FAILURE(AnswerChooser(chooser, ChooserId::pPlay, true));
  ASSERT_TRUE(Record(player_).has_value());
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(chooser); }));
  ASSERT_EQ(Setting("DefaultExe"), player_);
  DeleteFileA((player_ + ".args").c_str());
  ShellOpen(torrent_);
  ASSERT_TRUE(Record(player_).has_value()) << "remembered: straight to the player";
  DeleteFileA((player_ + ".args").c_str());

  const HWND window = OpenSettings();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::rbPlay); }))
      << "the focus starts on the choice remembered";
  EXPECT_FALSE(Checked(window, true, SettingsId::rbPlay)) << "magnet links remember nothing";
  Tap(VK_UP);
  ASSERT_TRUE(WaitUntil([&] { return Checked(window, false, SettingsId::rbAsk); }));
  Tap(VK_RETURN);
  ASSERT_TRUE(Closes());
  EXPECT_EQ(Setting("DefaultExe"), "");

  ShellOpen(torrent_);
  chooser = WaitForChooser();
  EXPECT_NE(chooser, nullptr) << "no chooser";
  EXPECT_FALSE(Record(player_, 1000).has_value()) << "the player got it without a choice";
  if (chooser != nullptr) PostMessageA(chooser, WM_CLOSE, 0, 0);
}

TEST_F(SettingsWindow, AChangedClientIsTheOneDownloadOnlyStarts) {
  const HWND window = OpenSettings();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::rbAsk); }));
  Tap(VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::cmbClient); }));
  EXPECT_EQ(TextOf(Control(window, false, SettingsId::cmbClient)), "fetcher") << "the client in use first";
  Tap(VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(Control(window, false, SettingsId::cmbClient)) == "pico"; }));
  Tap(VK_RETURN);
  ASSERT_TRUE(Closes());
  EXPECT_EQ(Setting("DefaultAssociation"), pico_);
  EXPECT_EQ(Setting("DefaultExe"), "") << "nothing remembered";

  ShellOpen(torrent_);
  const HWND chooser = WaitForChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(DescribeControl(chooser, ChooserId::lDownloadBy).text.ends_with(" pico")) << "the chooser names it";
  ASSERT_NO_FATAL_FAILURE(AnswerChooser(chooser, ChooserId::pDownload, false));
  const auto received = Record(pico_);
  ASSERT_TRUE(received.has_value()) << "the new client did not start";
  EXPECT_EQ(*received, (std::vector<std::string>{"--add", torrent_})) << "with its own command";
  EXPECT_FALSE(Record(fetcher_, 500).has_value()) << "the old client started";
}

// Escape, Cancel (Space on it) and Alt+F4 after changing both kinds' settings: the settings
// and association records are exported byte for byte as before.
TEST_F(SettingsWindow, CancelEscapeAndTheCloseBoxWriteNothing) {
  const std::string before = Exported(dir_);
  enum class Way { Escape, Cancel, CloseBox };
  for (const Way way : {Way::Escape, Way::Cancel, Way::CloseBox}) {
    SCOPED_TRACE(static_cast<int>(way));
    const HWND window = OpenSettings();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::rbAsk); }));
    const auto focusOn = [&](bool magnet, SettingsId id) {
      return WaitUntil([&] { return FocusedWindow(window) == Control(window, magnet, id); });
    };
    Tap(VK_DOWN);  // Play
    ASSERT_TRUE(focusOn(false, SettingsId::rbPlay));
    Tap(VK_TAB);
    ASSERT_TRUE(focusOn(false, SettingsId::cmbClient));
    Tap(VK_DOWN);  // the other client
    Tap(VK_TAB);
    Tap(VK_TAB);
    ASSERT_TRUE(focusOn(true, SettingsId::rbAsk));
    Tap(VK_DOWN);
    Tap(VK_DOWN);  // Download
    ASSERT_TRUE(WaitUntil([&] { return Checked(window, true, SettingsId::rbDownload); }));
    switch (way) {
      case Way::Escape: Tap(VK_ESCAPE); break;
      case Way::Cancel:
        for (int i = 0; i < 4; ++i) Tap(VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == GetDlgItem(window, IDCANCEL); }));
        Tap(VK_SPACE);
        break;
      case Way::CloseBox:
        SendKey(VK_MENU, true);
        Tap(VK_F4);
        SendKey(VK_MENU, false);
        break;
    }
    ASSERT_TRUE(Closes());
    EXPECT_EQ(Exported(dir_), before);
  }
}

TEST_F(SettingsWindow, AWrongTypedSettingIsReportedOnceAndStaysAsItWas) {
  const DWORD wrong = 1;
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", REG_DWORD, &wrong, sizeof wrong), ERROR_SUCCESS);
  settings_.emplace("\"" + product_ + "\" /settings");
  const auto box = WaitForMessageBox(settings_->Id(), "Quorvane", 20000);
  ASSERT_TRUE(box.has_value()) << DescribeProcess(settings_->Handle(), settings_->Id());
  EXPECT_EQ(box->text, "Invalid data type for 'DefaultExe'.");
  PressOk(box->window);
  const HWND window = WaitForWindow(settings_->Id(), std::string(kSettingsClass), "", 20000);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Checked(window, false, SettingsId::rbAsk)) << "shown as the launcher counts it: none";
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, SettingsId::rbAsk); }));
  // The magnet links' client changed and applied, through the torrent files' controls.
  for (const SettingsId id : {SettingsId::cmbClient, SettingsId::bAnotherApp}) {
    Tap(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, false, id); }));
  }
  for (const SettingsId id : {SettingsId::rbAsk, SettingsId::cmbClient}) {
    Tap(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow(window) == Control(window, true, id); }));
  }
  Tap(VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, kSettingsApplyId)) != FALSE; }));
  SendKey(VK_MENU, true);
  Tap('A');
  SendKey(VK_MENU, false);
  ASSERT_TRUE(WaitUntil([&] { return Setting("DefaultAssociationMagnet") == pico_; })) << "Alt+A applies";
  EXPECT_FALSE(WaitForMessageBox(settings_->Id(), "Quorvane", 1000).has_value()) << "said a second time";
  Tap(VK_RETURN);
  ASSERT_TRUE(Closes());
  DWORD type = 0, data = 0, size = sizeof data;
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe", RRF_RT_ANY, &type, &data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, wrong);
}

TEST_F(SettingsWindow, ASecondRunBringsTheOpenWindowToTheFrontAndEnds) {
  const HWND window = OpenSettings();
  ASSERT_NE(window, nullptr);
  // Something else in front, as when the user went on working and opens the settings again.
  const HWND other = CreateWindowExA(0, "STATIC", "in front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other; }));
  ChildProcess second("\"" + product_ + "\" /settings");
  EXPECT_EQ(second.Wait(20000), 0u) << "the second run ends";
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; })) << "the open window came to the front";
  size_t windows = 0;
  EnumWindows(
      [](HWND each, LPARAM count) -> BOOL {
        if (ClassOf(each) == kSettingsClass) ++*reinterpret_cast<size_t*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1u);
  DestroyWindow(other);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Closes());
}

// The window's background where nothing is drawn, and the pixels of a label's text in a
// colour, as the screen shows them.
COLORREF BackgroundOf(HWND window) {
  POINT at{3, 3};
  ClientToScreen(window, &at);
  const HDC screen = GetDC(nullptr);
  const COLORREF seen = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return seen;
}

// Within the control's place on the screen.
int TextPixels(const RECT& place, Rgb text) {
  const HDC screen = GetDC(nullptr);
  int count = 0;
  for (int y = place.top; y < place.bottom; ++y)
    for (int x = place.left; x < place.right; ++x) {
      const COLORREF pixel = GetPixel(screen, x, y);
      if (std::abs(GetRValue(pixel) - text.red) + std::abs(GetGValue(pixel) - text.green) +
              std::abs(GetBValue(pixel) - text.blue) < 60)
        ++count;
    }
  ReleaseDC(nullptr, screen);
  return count;
}

COLORREF ToColour(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// Light, then dark the moment Settings switches the app mode, and light again: the same
// window each time, in the chooser's palette. Screenshots of both are kept.
TEST_F(SettingsWindow, FollowsTheAppModeLiveInTheChoosersPalette) {
  ScopedAppMode mode(true);
  const HWND window = OpenSettings();
  ASSERT_NE(window, nullptr);
  const Palette light = MakePalette(ColourMode::Light, DefaultSystemColours());
  const Palette dark = MakePalette(ColourMode::Dark, DefaultSystemColours());
  const HWND label = Control(window, false, SettingsId::lWhenOpen);
  RECT labelPlace;
  GetWindowRect(label, &labelPlace);
  const int textHeight = static_cast<int>(labelPlace.bottom - labelPlace.top);
  EXPECT_TRUE(WaitUntil([&] { return BackgroundOf(window) == ToColour(light.backgroundTop); }, 10000))
      << "not the light background: " << std::hex << BackgroundOf(window);
  EXPECT_TRUE(SaveScreenshot(window, "settings-light"));

  ScopedAppMode::Set(false);
  ScopedAppMode::Broadcast();
  EXPECT_TRUE(WaitUntil([&] { return BackgroundOf(window) == ToColour(dark.backgroundTop); }, 10000))
      << "not repainted dark: " << std::hex << BackgroundOf(window);
  const auto place = [](HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    return place;
  };
  // A group's caption: the start of its top line, where the frame makes way for it.
  RECT caption = place(Control(window, true, SettingsId::gbKind));
  caption = {caption.left + 12, caption.top + 1, caption.left + 40, caption.top + textHeight - 1};
  for (const RECT& text : {place(label), place(Control(window, false, SettingsId::rbAsk)), caption})
    EXPECT_TRUE(WaitUntil([&] { return TextPixels(text, dark.text) > 10; }, 10000))
        << "no light text at " << text.left << "," << text.top;
  EXPECT_TRUE(SaveScreenshot(window, "settings-dark"));

  ScopedAppMode::Set(true);
  ScopedAppMode::Broadcast();
  EXPECT_TRUE(WaitUntil([&] { return BackgroundOf(window) == ToColour(light.backgroundTop); }, 10000))
      << "not light again";
  EXPECT_EQ(WaitForWindow(settings_->Id(), std::string(kSettingsClass), "", 100), window) << "the same window";
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Closes());
}

}  // namespace
}  // namespace qv::test
