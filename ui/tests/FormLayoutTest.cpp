#include "ui/FormLayout.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FormLayout, ScalesEdgesSoThatNeighboursStayFlush) {
  EXPECT_EQ(ScaleToDpi(Bounds{16, 128, 297, 65}, 96), (Bounds{16, 128, 297, 65}));
  EXPECT_EQ(ScaleToDpi(Bounds{16, 128, 297, 65}, 192), (Bounds{32, 256, 594, 130}));
  // At 144 DPI 297 * 1.5 rounds, and the right edge is the scaled right edge.
  const Bounds scaled = ScaleToDpi(Bounds{15, 0, 297, 65}, 144);
  EXPECT_EQ(scaled.Right(), ScaleToDpi(312, 144));
  EXPECT_EQ(ScaleToDpi(-3, 144), -5);
}

TEST(FormLayout, AnchorsKeepDistancesToTheirEdges) {
  const Extent design{642, 242}, narrowed{625, 242};
  const Bounds b{481, 272, 63, 13};
  EXPECT_EQ(Anchored(b, kAnchorTop | kAnchorRight, design, narrowed), (Bounds{464, 272, 63, 13}));
  EXPECT_EQ(Anchored(b, kAnchorTopLeft | kAnchorRight, design, narrowed), (Bounds{481, 272, 46, 13}));
  EXPECT_EQ(Anchored(b, kAnchorTopLeft, design, narrowed), b);
  EXPECT_EQ(Anchored(b, kAnchorLeft | kAnchorBottom, design, {642, 200}), (Bounds{481, 230, 63, 13}));
  // Scrolling moves every control, whatever its anchors.
  EXPECT_EQ(Anchored(b, kAnchorRight | kAnchorBottom, design, design, {0, 43}), (Bounds{481, 229, 63, 13}));
  // Stretching never gives a negative size.
  EXPECT_EQ(Anchored({0, 0, 10, 10}, kAnchorTopLeft | kAnchorRight, design, {600, 242}).width, 0);
}

TEST(FormLayout, AutoSizeKeepsTheRightEdgeOfRightAlignedText) {
  EXPECT_EQ(AutoSized({481, 272, 63, 13}, {80, 15}, TextAlign::Right), (Bounds{464, 272, 80, 15}));
  EXPECT_EQ(AutoSized({15, 8, 123, 13}, {40, 13}, TextAlign::Left), (Bounds{15, 8, 40, 13}));
}

TEST(FormLayout, ScrollRangeCountsOnlyVisibleControlsAnchoredAwayFromTheFarEdge) {
  std::vector<PlacedControl> controls{
      {{16, 24, 610, 97}, kAnchorTopLeft | kAnchorRight},  // stretches: no horizontal extent
      {{328, 128, 297, 65}, kAnchorTopLeft},
      {{549, 205, 78, 25}, kAnchorRight | kAnchorBottom},  // counts in neither direction
      {{481, 272, 63, 13}, kAnchorTop | kAnchorRight, false},
  };
  EXPECT_EQ(ScrollRange(controls), (Extent{625, 193}));
  controls.back().visible = true;
  EXPECT_EQ(ScrollRange(controls), (Extent{625, 285}));
}

TEST(FormLayout, ScrollBarsAppearOnlyWhereTheRangeExceedsTheClientArea) {
  const Extent client{642, 242};
  EXPECT_EQ(NeededScrollBars({625, 193}, client, 17, 17), (ScrollBars{false, false}));
  // The vertical bar narrows the width to 625: exactly the range, so no horizontal bar.
  EXPECT_EQ(NeededScrollBars({625, 285}, client, 17, 17), (ScrollBars{true, false}));
  EXPECT_EQ(NeededScrollBars({626, 285}, client, 17, 17), (ScrollBars{true, true}));
  // A horizontal bar can make the vertical one needed.
  EXPECT_EQ(NeededScrollBars({700, 230}, client, 17, 17), (ScrollBars{true, true}));
}

}  // namespace
}  // namespace qv
