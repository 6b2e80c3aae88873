/*
 * Integer arithmetic on rectangles, with no state between calls. A design rectangle can be scaled
 * to the DPI, shrunk to its text and then moved or stretched for the real client size. ScrollRange
 * finds how far the controls reach, and NeededScrollBars compares that with the room left.
 */
#include "ui/FormLayout.h"

#include <algorithm>

namespace qv {

int ScaleToDpi(int value, int dpi) {
  const long long scaled = static_cast<long long>(value) * dpi;
  // Half the divisor is added to round to the nearest pixel, and negatives are mirrored because
  // division truncates towards zero: at 120 DPI, 2 becomes 3 and -2 becomes -3.
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

Bounds ScaleToDpi(const Bounds& design, int dpi) {
  const int left = ScaleToDpi(design.left, dpi), top = ScaleToDpi(design.top, dpi);
  // Scale the edges, not the sizes, so that neighbours stay flush.
  return {left, top, ScaleToDpi(design.Right(), dpi) - left, ScaleToDpi(design.Bottom(), dpi) - top};
}

Bounds AutoSized(const Bounds& design, Extent text, TextAlign align) {
  Bounds sized{design.left, design.top, text.width, text.height};
  if (align == TextAlign::Right) sized.left = design.Right() - text.width;
  return sized;
}

Bounds Anchored(const Bounds& design, unsigned anchors, Extent designClient, Extent client, Extent scroll) {
  Bounds placed = design;
  // With a client 60 wider than designed, a control anchored only right moves by 60, one anchored
  // on both sides widens by 60, and one without the right anchor stays.
  const int dx = client.width - designClient.width, dy = client.height - designClient.height;
  if (anchors & kAnchorRight) {
    if (anchors & kAnchorLeft)
      placed.width = std::max(0, placed.width + dx);
    else
      placed.left += dx;
  }
  if (anchors & kAnchorBottom) {
    if (anchors & kAnchorTop)
      placed.height = std::max(0, placed.height + dy);
    else
      placed.top += dy;
  }
  placed.left -= scroll.width;
  placed.top -= scroll.height;
  return placed;
}

Extent ScrollRange(const std::vector<PlacedControl>& controls) {
  Extent range;
  for (const PlacedControl& control : controls) {
    if (!control.visible) continue;
    // Controls held at the far edge follow the client size, so counting them would make the range
    // depend on the window.
    if ((control.anchors & kAnchorTop) && !(control.anchors & kAnchorBottom))
      range.height = std::max(range.height, control.bounds.Bottom());
    if ((control.anchors & kAnchorLeft) && !(control.anchors & kAnchorRight))
      range.width = std::max(range.width, control.bounds.Right());
  }
  return range;
}

ScrollBars NeededScrollBars(Extent range, Extent clientWithoutBars, int verticalBarWidth, int horizontalBarHeight) {
  ScrollBars bars;
  // Twice: a bar in one direction can make the other one needed.
  for (int pass = 0; pass < 2; ++pass) {
    // Range 95 by 120, client 100 by 100, bars 17 thick: the first pass asks only for the vertical
    // bar, then the width falls to 83 and the horizontal one is needed too.
    const int width = clientWithoutBars.width - (bars.vertical ? verticalBarWidth : 0);
    const int height = clientWithoutBars.height - (bars.horizontal ? horizontalBarHeight : 0);
    bars.vertical = range.height > height;
    bars.horizontal = range.width > width;
  }
  return bars;
}

}  // namespace qv
