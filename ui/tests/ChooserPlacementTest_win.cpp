// Where the real chooser window opens and how it comes to the front, made in this process
// under Wine with a stand-in desktop: Wine sees one monitor and never refuses the foreground.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/Translate.h"
#include "platform/Window_win.h"
#include "tests/support/FixedDesktop.h"
#include "tests/support/RecordingShell.h"
#include "ui/uMain_win.h"

namespace qv::test {
namespace {

constexpr char kTorrent[] = "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent";

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

ScreenRect FrameOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return {frame.left, frame.top, frame.right, frame.bottom};
}

class ChooserPlacement : public ::testing::Test {
 protected:
  void SetUp() override { SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane"); }
  void TearDown() override {
    form_.reset();
    Pump();
    fMain = nullptr;
    TextDomain("");
    __argc = savedArgc_;
    __argv = savedArgv_;
  }

  // Makes and shows the chooser as the launcher does.
  void Start() {
    arguments_ = {__argv[0], const_cast<char*>(kTorrent), nullptr};
    __argc = 2;
    __argv = arguments_.data();
    TextDomain("quorvane");
    form_ = std::make_unique<TfMain>();
    fMain = form_.get();
    form_->Create();
    form_->Show();
    Pump();
  }

  HWND Window() const { return form_->Window(); }
  static HWND TaskbarButtonWindow() { return TApplication::Instance().Handle(); }

  FixedDesktop desktop_;
  UseDesktop useDesktop_{desktop_};
  RecordingShell shell_;
  UseShell useShell_{shell_};
  std::unique_ptr<TfMain> form_;
  std::vector<char*> arguments_;
  int savedArgc_ = __argc;
  char** savedArgv_ = __argv;
};

TEST_F(ChooserPlacement, OpensCentredInTheWorkAreaOfTheMonitorThatHoldsTheForegroundWindow) {
  // Two monitors side by side; the second has its task bar on the left. The browser is on
  // the second, the pointer has wandered to the first.
  desktop_.monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 96, true},
                       {{1024, 0, 2048, 768}, {1064, 0, 2048, 768}, 96, false}};
  desktop_.foreground = ScreenRect{1100, 50, 1900, 700};
  desktop_.pointer = ScreenPoint{500, 400};
  Start();
  const ScreenRect frame = FrameOf(Window());
  const int width = frame.Width(), height = frame.Height();
  EXPECT_EQ(frame, (ScreenRect{1064 + (984 - width) / 2, (768 - height) / 2, 1064 + (984 - width) / 2 + width,
                               (768 - height) / 2 + height}));
  // The task-bar button's window goes along, for task bars on every monitor.
  const ScreenRect button = FrameOf(TaskbarButtonWindow());
  EXPECT_GE(button.left, 1064);
  EXPECT_LT(button.left, 2048);
}

TEST_F(ChooserPlacement, WithoutAForegroundWindowOpensOnTheMonitorUnderThePointer) {
  desktop_.monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 96, true},
                       {{-1280, -256, 0, 768}, {-1280, -256, 0, 728}, 96, false}};
  desktop_.pointer = ScreenPoint{-10, -200};
  Start();
  const ScreenRect frame = FrameOf(Window());
  EXPECT_EQ(frame.left, -1280 + (1280 - frame.Width()) / 2);
  EXPECT_EQ(frame.top, -256 + (984 - frame.Height()) / 2);
}

TEST_F(ChooserPlacement, TakesTheForegroundWhenShown) {
  Start();
  EXPECT_EQ(desktop_.foregroundRequests, std::vector<void*>{Window()});
  EXPECT_TRUE(desktop_.flashes.empty());
}

TEST_F(ChooserPlacement, FlashesItsTaskbarButtonWhereTheSystemRefusesTheForegroundUntilTheUserComes) {
  desktop_.grantsForeground = false;
  Start();
  EXPECT_EQ(desktop_.foregroundRequests, std::vector<void*>{Window()});
  ASSERT_EQ(desktop_.flashes, (std::vector<FixedDesktop::Flash>{{TaskbarButtonWindow(), true}}));
  // The user brings the program to the front: the flashing stops, once.
  SendMessageA(Window(), WM_ACTIVATEAPP, TRUE, 0);
  SendMessageA(Window(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(desktop_.flashes,
            (std::vector<FixedDesktop::Flash>{{TaskbarButtonWindow(), true}, {TaskbarButtonWindow(), false}}));
}

}  // namespace
}  // namespace qv::test
