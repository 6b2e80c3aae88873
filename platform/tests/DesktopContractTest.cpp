// One contract for the desktop the placement reads: the stand-in's layouts must look like
// the real desktop's, and the real one (under Wine: one monitor) must answer as Windows does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Desktop.h"
#include "tests/support/FixedDesktop.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::test {
namespace {

struct DesktopSource {
  std::string name;
  Desktop& (*get)();
};

Desktop& TwoMonitorStandIn() {
  static FixedDesktop desktop = [] {
    FixedDesktop d;
    // Each entry holds bounds, work area, dpi and the primary flag. The second monitor leaves the
    // flag out, since the contract allows just one primary, and lies left of the first, so
    // negative coordinates are covered too. Both work areas end 40 pixels above the bottom edge.
    d.monitors = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true}, {{-2560, 0, 0, 1440}, {-2560, 0, 0, 1400}, 144}};
    d.foreground = ScreenRect{-2000, 100, -1000, 900};
    d.pointer = ScreenPoint{-1500, 500};
    return d;
  }();
  return desktop;
}

std::vector<DesktopSource> Sources() {
  std::vector<DesktopSource> sources{{"StandIn", TwoMonitorStandIn}};
#ifdef _WIN32
  sources.push_back({"Windows", [] () -> Desktop& { return SeamDefault<Desktop>(); }});
#endif
  return sources;
}

// Shared edges count as inside, so a work area that fills its whole monitor passes.
bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

class DesktopContract : public ::testing::TestWithParam<DesktopSource> {
 protected:
  Desktop& desktop_ = GetParam().get();
};

TEST_P(DesktopContract, MonitorsHaveOnePrimaryAtTheOriginAndWorkAreasInsideThem) {
  const std::vector<MonitorArea> monitors = desktop_.Monitors();
  ASSERT_FALSE(monitors.empty());
  int primaries = 0;
  for (const MonitorArea& monitor : monitors) {
    EXPECT_GT(monitor.bounds.Width(), 0);
    EXPECT_GT(monitor.bounds.Height(), 0);
    EXPECT_TRUE(Inside(monitor.workArea, monitor.bounds));
    EXPECT_GT(monitor.workArea.Width(), 0);
    // 96 dpi is Windows' 100 % scaling, the lowest value the contract accepts.
    EXPECT_GE(monitor.dpi, 96);
    if (monitor.primary) {
      ++primaries;
      EXPECT_EQ(monitor.bounds.left, 0);
      EXPECT_EQ(monitor.bounds.top, 0);
    }
  }
  EXPECT_EQ(primaries, 1);
}

TEST_P(DesktopContract, ThePointerIsOnAMonitor) {
  const std::vector<MonitorArea> monitors = desktop_.Monitors();
  const std::optional<ScreenPoint> pointer = desktop_.PointerPosition();
  ASSERT_TRUE(pointer.has_value());
  // Right and bottom edges are exclusive, so the pointer is tested as a rectangle of one pixel: on
  // a monitor 1920 wide, x = 1919 gives a right edge of 1920 and is inside, x = 1920 gives 1921
  // and is not.
  bool onOne = false;
  for (const MonitorArea& monitor : monitors)
    onOne |= Inside({pointer->x, pointer->y, pointer->x + 1, pointer->y + 1}, monitor.bounds);
  EXPECT_TRUE(onOne) << pointer->x << "," << pointer->y;
}

INSTANTIATE_TEST_SUITE_P(Sources, DesktopContract, ::testing::ValuesIn(Sources()),
                         [](const ::testing::TestParamInfo<DesktopSource>& info) { return info.param.name; });

#ifdef _WIN32
// What Windows itself reports: the primary monitor is the screen of the system metrics,
// and the foreground window's frame is its window rectangle.
TEST(WindowsDesktop, PrimaryMonitorIsTheScreenAndTheForegroundFrameIsItsWindowRect) {
  Desktop& desktop = SeamDefault<Desktop>();
  const std::vector<MonitorArea> monitors = desktop.Monitors();
  ASSERT_FALSE(monitors.empty());
  const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
  ASSERT_NE(primary, monitors.end());
  EXPECT_EQ(primary->bounds.Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(primary->bounds.Height(), GetSystemMetrics(SM_CYSCREEN));
  // SPI_GETWORKAREA tells the work area of the primary monitor alone, so no other monitor can be
  // compared with it.
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(primary->workArea, (ScreenRect{work.left, work.top, work.right, work.bottom}));

  // A popup has no caption or border that could alter the size asked for: 200 by 100 at (40, 30)
  // must come back as the frame 40, 30, 240, 130.
  const HWND window = CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 40, 30, 200, 100, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(desktop.TakeForeground(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(desktop.ForegroundWindowFrame(), (ScreenRect{40, 30, 240, 130}));
  // Minimised, a window lies far off every screen: its frame says nothing of where the user is.
  ShowWindow(window, SW_MINIMIZE);
  // Windows parks minimised windows at -32000, so either no frame or one further right is
  // accepted. The failure text may read frame->left, because the check can fail only when there is
  // a frame.
  const std::optional<ScreenRect> frame = desktop.ForegroundWindowFrame();
  EXPECT_TRUE(!frame || frame->left > -32000) << frame->left;
  DestroyWindow(window);
}
#endif

}  // namespace
}  // namespace qv::test
