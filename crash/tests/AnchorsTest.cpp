/*
 * Checks where anchored controls land when their parent's client area changes size, and that an
 * explicit placement replaces the reference they are measured from.
 */
#include "crash/Anchors.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct AnchorCase {
  unsigned anchors;
  Bounds expected;  // for a client grown from 483x283 to 583x333
};

TEST(Anchors, ControlsFollowTheEdgesTheyAreAnchoredTo) {
  // The client grows by 100x50: anchored right only, left becomes 403 + 100 = 503; anchored to
  // both sides, width becomes 75 + 100 = 175.
  const Bounds placed{403, 4, 75, 25};
  const AnchorCase cases[] = {
      {AnchorLeft | AnchorTop, {403, 4, 75, 25}},
      {AnchorTop | AnchorRight, {503, 4, 75, 25}},
      {AnchorLeft | AnchorTop | AnchorRight, {403, 4, 175, 25}},
      {AnchorLeft | AnchorTop | AnchorRight | AnchorBottom, {403, 4, 175, 75}},
  };
  for (const AnchorCase& c : cases)
    EXPECT_EQ(AnchoredBounds(placed, 483, 283, c.anchors).At(583, 333), c.expected) << c.anchors;
}

TEST(Anchors, ExplicitPlacementIsTheNewReference) {
  AnchoredBounds memo({4, 129, 472, 147}, 483, 283, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom);
  memo.Place({4, 129, 472, 151}, 483, 283);
  // 151 - (283 - 119) would be -13.
  EXPECT_EQ(memo.At(483, 119), (Bounds{4, 129, 472, 0}));  // never negative
  EXPECT_EQ(memo.At(483, 383), (Bounds{4, 129, 472, 251}));
}

}  // namespace
}  // namespace qv
