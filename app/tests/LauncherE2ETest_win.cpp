// quorvane.exe run for real under the test prefix: the direct hand-off to a remembered program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Registry.h"
#include "tests/support/WindowProbe_win.h"
#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

bool ShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// Wine takes keyboard input from the X display only through a window of its own that has the
// X focus, as a desktop always has one. Without a window manager the focus follows the
// pointer: this window, read by a thread of its own, takes it with the pointer on its middle.
class InputWindow {
 public:
  InputWindow() : thread_([this] { Run(); }) { WaitUntil([this] { return ready_.load(); }, 10000); }
  ~InputWindow() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  InputWindow(const InputWindow&) = delete;
  InputWindow& operator=(const InputWindow&) = delete;
  static std::string Middle() { return std::to_string(kLeft + kWidth / 2) + " " + std::to_string(kTop + kHeight / 2); }

 private:
  void Run() {
    threadId_ = GetCurrentThreadId();
    HWND window = CreateWindowExA(0, "STATIC", "Quorvane test input", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth,
                                  kHeight, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
    ready_ = true;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(window);
  }

  static constexpr int kLeft = 20, kTop = 20, kWidth = 240, kHeight = 120;
  std::atomic<DWORD> threadId_{0};
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

// Shift held down on the X display for a scope: input as a user's finger gives it, through the
// X server and Wine's own input path, not a message posted to a window. Held() once Windows
// programs see it down.
class ShiftHeldOnDisplay {
 public:
  ShiftHeldOnDisplay()
      : pressed_(RunUnixCommand("xdotool mousemove " + InputWindow::Middle() + " keydown shift")),
        held_(pressed_ && WaitUntil(ShiftDown, 5000)) {}
  ~ShiftHeldOnDisplay() {
    RunUnixCommand("xdotool keyup shift");
    WaitUntil([] { return !ShiftDown(); }, 5000);
  }
  ShiftHeldOnDisplay(const ShiftHeldOnDisplay&) = delete;
  ShiftHeldOnDisplay& operator=(const ShiftHeldOnDisplay&) = delete;
  bool Pressed() const { return pressed_; }
  bool Held() const { return held_; }

 private:
  InputWindow input_;
  bool pressed_;
  bool held_;
};

class LauncherE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane");
    DeleteFileA(record_.c_str());
  }
  void TearDown() override {
    SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane");
  }

  void Remember(std::string_view name, const std::string& program) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Velmarc\\Quorvane", true));
    registry.WriteString(name, program);
  }

  std::optional<DWORD> RunProduct(const std::string& quotedArgument) {
    return RunAndWait("\"" + ProductPath() + "\" " + quotedArgument);
  }

  std::string dir_ = MakeTempDir("launcher");
  std::string record_ = dir_ + "record.bin";
  ScopedEnv env_{"QV_RECORD_FILE", record_};
};

TEST_F(LauncherE2E, TorrentPathGoesToTheRememberedProgramInOneArgument) {
  Remember("DefaultExe", RecorderPath());
  const std::string torrent = "C:\\My Torrents\\Some Movie (2010) [x].torrent";
  EXPECT_EQ(RunProduct("\"" + torrent + "\""), 0u);
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{torrent});
}

TEST_F(LauncherE2E, ShiftHeldAtStartOpensTheChooserInsteadOfTheRememberedProgram) {
  Remember("DefaultExe", RecorderPath());
  const std::string torrent = "C:\\Downloads\\Some.Movie.2010.torrent";
  {
    ShiftHeldOnDisplay shift;
    ASSERT_TRUE(shift.Pressed()) << "xdotool could not press Shift";
    ASSERT_TRUE(shift.Held()) << "Shift pressed on the display but not down for Windows programs";
    ChildProcess product("\"" + ProductPath() + "\" \"" + torrent + "\"");
    const HWND chooser = WaitForWindow(product.Id(), "TfMain");
    ASSERT_NE(chooser, nullptr) << "no chooser while Shift was held";
    PostMessageA(chooser, WM_CLOSE, 0, 0);
    EXPECT_EQ(product.Wait(10000), 0u);
    EXPECT_TRUE(product.WaitForTree());
  }
  EXPECT_FALSE(ReadBytes(record_).has_value()) << "the remembered program was started";

  // Released: the program is still remembered and gets the path with no window; a chooser
  // would keep the process running.
  EXPECT_EQ(RunProduct("\"" + torrent + "\""), 0u);
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{torrent});
}

TEST_F(LauncherE2E, MagnetLinkWithSchemeInCapitalsGoesToTheMagnetProgram) {
  Remember("DefaultExeMagnet", RecorderPath());
  const std::string link = "MAGNET:?xt=urn:btih:0123&dn=Some+Movie&tr=udp%3A%2F%2Fx";
  EXPECT_EQ(RunProduct("\"" + link + "\""), 0u);
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{link});
}

// Names in every script, handed on whole: the stand-in reads its command line as UTF-16 and
// this test starts the product with CreateProcessW.
TEST_F(LauncherE2E, NamesInAnyScriptArriveAsExactlyOneEqualArgument) {
  struct Case {
    const char* value;
    std::string argument;
  };
  const Case cases[] = {
      {"DefaultExe", "C:\\Загрузки\\Настоящий детектив.torrent"},
      {"DefaultExe", "C:\\ダウンロード\\進撃の巨人.torrent"},
      {"DefaultExe", "C:\\Films\\\xF0\x9F\x8E\xAC Film.torrent"},  // beyond 16 bits: a surrogate pair
      {"DefaultExe", "C:\\Films\\Caf\xC3\xA9 Lumi\xC3\xA8re.torrent"},
      {"DefaultExeMagnet", "magnet:?xt=urn:btih:0123&dn=Настоящий детектив 進撃の巨人 \xF0\x9F\x8E\xAC&tr=udp%3A%2F%2Fx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    DeleteFileW(Wide(record_).c_str());
    Remember(c.value, RecorderPath());
    EXPECT_EQ(RunProduct("\"" + c.argument + "\""), 0u);
    const auto received = WaitForRecord(record_);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, std::vector<std::string>{c.argument});
  }
}

// The remembered program itself in a folder with such a name.
TEST_F(LauncherE2E, RememberedProgramInAFolderOfAnotherScript) {
  const std::string folder = MakeTempDir("Программы-進撃");
  const std::string program = folder + "клиент.exe";
  ASSERT_TRUE(CopyTo(RecorderPath(), program));
  Remember("DefaultExe", program);
  const std::string torrent = folder + "Фильм.torrent";
  EXPECT_EQ(RunProduct("\"" + torrent + "\""), 0u);
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{torrent});
}

TEST_F(LauncherE2E, TorrentPathWithOnlyAMagnetProgramDoesNotLaunchIt) {
  Remember("DefaultExeMagnet", RecorderPath());
  ChildProcess product("\"" + ProductPath() + "\" \"C:\\a.torrent\"");
  const HWND chooser = WaitForWindow(product.Id(), "TfMain");  // the chooser way
  ASSERT_NE(chooser, nullptr);
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(product.WaitForTree());
  EXPECT_FALSE(ReadBytes(record_).has_value());
}

TEST_F(LauncherE2E, MissingRememberedProgramOpensTheChooserAndEndsWithExitCodeZero) {
  Remember("DefaultExe", dir_ + "gone.exe");
  ChildProcess product("\"" + ProductPath() + "\" \"C:\\a.torrent\"");
  const HWND chooser = WaitForWindow(product.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr) << DescribeProcess(product.Handle(), product.Id());
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_EQ(product.Wait(10000), 0u);
}

// A setting of the wrong type, of each of the four and each type: said once in the
// application's box, then the chooser, as if none were stored.
TEST_F(LauncherE2E, WrongTypedSettingsAreReportedOnceThenTheChooserOpens) {
  const std::pair<uint32_t, std::string> wrong[] = {
      {regtype::kDword, std::string("\1\0\0\0", 4)},
      {regtype::kBinary, std::string("\xC0\0", 2)},
      {regtype::kMultiSz, std::string("C:\\a.exe\0\0", 10)},
  };
  for (const char* setting : {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"}) {
    const bool magnet = std::string_view(setting).ends_with("Magnet");
    for (const auto& [type, data] : wrong) {
      SCOPED_TRACE(std::string(setting) + " of type " + std::to_string(type));
      auto key = SeamDefault<RegistryBackend>().CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane",
                                                          regaccess::kAllAccess);
      ASSERT_TRUE(key->SetValue(setting, type, data));
      ChildProcess product("\"" + ProductPath() + "\" \"" + (magnet ? "magnet:?xt=urn:btih:1&dn=A" : "C:\\a.torrent") + "\"");
      const auto box = WaitForMessageBox(product.Id(), "Quorvane");
      ASSERT_TRUE(box.has_value()) << DescribeProcess(product.Handle(), product.Id());
      EXPECT_EQ(box->text, "Invalid data type for '" + std::string(setting) + "'.");
      PressOk(box->window);
      const HWND chooser = WaitForWindow(product.Id(), "TfMain");
      ASSERT_NE(chooser, nullptr) << DescribeProcess(product.Handle(), product.Id());
      EXPECT_TRUE(WindowsOf(product.Id(), "#32770").empty()) << "a second box";
      PostMessageA(chooser, WM_CLOSE, 0, 0);
      EXPECT_EQ(product.Wait(10000), 0u);
      key->DeleteValue(setting);
    }
  }
}

}  // namespace
}  // namespace qv::test
