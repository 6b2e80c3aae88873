// Where the chooser opens, over the monitor layouts users have: the monitor of the window
// they work in, of the pointer, or the primary one; centred in its work area at its DPI.
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qv {
namespace {

// The chooser's frame: 658 x 281 at 96 DPI, scaled like its layout.
Extent ChooserFrame(int dpi) { return {ScaleToDpi(658, dpi), ScaleToDpi(281, dpi)}; }

MonitorArea Monitor(ScreenRect bounds, ScreenRect workArea, int dpi = 96, bool primary = false) {
  return {bounds, workArea, dpi, primary};
}

// 1920 x 1080 with the task bar at the bottom, and a second one of the same kind to its right.
constexpr ScreenRect kLeftWork{0, 0, 1920, 1040}, kRightWork{1920, 0, 3840, 1040};
const MonitorArea kLeftScreen = Monitor({0, 0, 1920, 1080}, kLeftWork, 96, true);
const MonitorArea kRightScreen = Monitor({1920, 0, 3840, 1080}, kRightWork);
const std::vector<MonitorArea> kSideBySide{kLeftScreen, kRightScreen};
// A 2560 x 1440 monitor at 150 % right of the primary one.
const std::vector<MonitorArea> kMixedDpi{kLeftScreen, Monitor({1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 144)};

struct PlacementCase {
  std::string name;
  std::vector<MonitorArea> monitors;
  std::optional<ScreenRect> foreground;
  std::optional<ScreenPoint> pointer;
  WindowPlace expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, OpensCentredInTheWorkAreaWhereTheUserIs) {
  const PlacementCase& c = GetParam();
  const WindowPlace place = PlaceWhereTheUserIs(c.monitors, c.foreground, c.pointer, ChooserFrame);
  EXPECT_EQ(place, c.expected) << "frame " << place.frame.left << "," << place.frame.top << " - " << place.frame.right
                               << "," << place.frame.bottom << " at " << place.dpi << " DPI";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowPlacement,
    ::testing::Values(
        PlacementCase{"OneMonitor", {kLeftScreen}, ScreenRect{100, 100, 900, 700}, ScreenPoint{5, 5},
                      {{631, 379, 1289, 660}, 96, kLeftWork}},
        // The pointer may have moved on since the link was clicked: the browser's monitor wins.
        PlacementCase{"BrowserOnTheSecondMonitor", kSideBySide, ScreenRect{2000, 100, 3000, 900}, ScreenPoint{500, 500},
                      {{2551, 379, 3209, 660}, 96, kRightWork}},
        PlacementCase{"BrowserStraddlingMostlyOnTheFirst", kSideBySide, ScreenRect{1500, 100, 2100, 900}, std::nullopt,
                      {{631, 379, 1289, 660}, 96, kLeftWork}},
        PlacementCase{"BrowserStraddlingMostlyOnTheSecond", kSideBySide, ScreenRect{1800, 100, 2600, 900},
                      ScreenPoint{10, 10}, {{2551, 379, 3209, 660}, 96, kRightWork}},
        PlacementCase{"NoForegroundWindowPointerOnTheSecond", kSideBySide, std::nullopt, ScreenPoint{3000, 50},
                      {{2551, 379, 3209, 660}, 96, kRightWork}},
        PlacementCase{"MinimisedForegroundWindowPointerOnTheSecond", kSideBySide, ScreenRect{-32000, -32000, -31840, -31973},
                      ScreenPoint{1920, 1079}, {{2551, 379, 3209, 660}, 96, kRightWork}},
        // Listed second, the primary monitor is still the one chosen when nothing else tells.
        PlacementCase{"NothingToGoByGivesThePrimary", {kRightScreen, kLeftScreen}, std::nullopt, std::nullopt,
                      {{631, 379, 1289, 660}, 96, kLeftWork}},
        PlacementCase{"PointerBetweenMonitorsGivesThePrimary", kMixedDpi, std::nullopt, ScreenPoint{100, 1200},
                      {{631, 379, 1289, 660}, 96, kLeftWork}},
        // Sized at that monitor's DPI, centred in its work area.
        PlacementCase{"SecondMonitorAtAnotherDpi", kMixedDpi, ScreenRect{2000, 100, 3000, 900}, std::nullopt,
                      {{2706, 489, 3693, 911}, 144, {1920, 0, 4480, 1400}}},
        PlacementCase{"TaskbarOnTheLeft", {Monitor({0, 0, 1920, 1080}, {62, 0, 1920, 1080}, 96, true)}, std::nullopt,
                      ScreenPoint{900, 500}, {{662, 399, 1320, 680}, 96, {62, 0, 1920, 1080}}},
        PlacementCase{"MonitorLeftOfThePrimary",
                      {kLeftScreen, Monitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 984})}, ScreenRect{-1000, 100, -200, 700},
                      std::nullopt, {{-969, 351, -311, 632}, 96, {-1280, 0, 0, 984}}},
        // Wider than the work area: the left edge stays at the work area's, past the task bar.
        PlacementCase{"WindowLargerThanTheWorkArea", {Monitor({0, 0, 800, 600}, {48, 0, 800, 600}, 144, true)},
                      std::nullopt, ScreenPoint{400, 300}, {{48, 89, 1035, 511}, 144, {48, 0, 800, 600}}},
        PlacementCase{"NoMonitorAtAll", {}, std::nullopt, std::nullopt, {{0, 0, 658, 281}, 96, {0, 0, 658, 281}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(CentreInWorkArea, KeepsTheFrameInsideAndTheTitleBarInReach) {
  const ScreenRect work{100, 50, 900, 650};  // 800 x 600
  EXPECT_EQ(CentreInWorkArea({200, 100}, work), (ScreenRect{400, 300, 600, 400}));
  EXPECT_EQ(CentreInWorkArea({800, 600}, work), work) << "exactly the work area's size";
  EXPECT_EQ(CentreInWorkArea({1000, 700}, work), (ScreenRect{100, 50, 1100, 750})) << "larger: top-left kept";
}

TEST(MonitorOfRect, TheLargestOverlapWinsAndTouchingIsNoOverlap) {
  EXPECT_EQ(MonitorOfRect(kSideBySide, {1910, 0, 1940, 10}), 1u) << "20 columns on the second, 10 on the first";
  EXPECT_EQ(MonitorOfRect(kSideBySide, {1900, 0, 1920, 10}), 0u) << "ends where the second begins";
  EXPECT_EQ(MonitorOfRect(kSideBySide, {0, 1080, 100, 1200}), std::nullopt) << "below both";
  EXPECT_EQ(MonitorOfPoint(kSideBySide, {1920, 0}), 1u) << "the left edge belongs to the monitor";
  EXPECT_EQ(MonitorOfPoint(kSideBySide, {3840, 0}), std::nullopt) << "the right edge does not";
}

}  // namespace
}  // namespace qv
