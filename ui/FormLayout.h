// Placing controls: design positions in 96-DPI pixels, scaled to the monitor's DPI, kept at
// the edges they are anchored to, moved by the window's scroll position; and the scroll
// ranges of a window that scrolls by itself. Portable: no window system involved.
#pragma once
#include <vector>

namespace qv {

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const Bounds&) const = default;
};

struct Extent {
  int width = 0, height = 0;
  bool operator==(const Extent&) const = default;
};

enum Anchor : unsigned { kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8 };
inline constexpr unsigned kAnchorTopLeft = kAnchorLeft | kAnchorTop;

enum class TextAlign { Left, Centre, Right };

// A 96-DPI length at this DPI, rounded to the nearest pixel.
int ScaleToDpi(int value, int dpi);
Bounds ScaleToDpi(const Bounds& design, int dpi);

// The design bounds of an auto-sizing control given the size of its text (both at the same
// DPI): the text's size, the right edge kept for right-aligned text, the left edge otherwise.
Bounds AutoSized(const Bounds& design, Extent text, TextAlign align);

// Where a control lies in a parent whose client area is `client` though it was designed for
// `designClient`, with the parent scrolled to `scroll` (all at one DPI). A control anchored
// to one side keeps its distance to that side; anchored to both it stretches.
Bounds Anchored(const Bounds& design, unsigned anchors, Extent designClient, Extent client, Extent scroll = {});

// What the automatic scroll bars cover. The vertical range runs to the lowest bottom edge
// of the controls anchored to the top and not to the bottom; the horizontal range to the
// rightmost right edge of those anchored to the left and not to the right.
struct PlacedControl {
  Bounds bounds;  // unscrolled, in the parent's client area
  unsigned anchors = kAnchorTopLeft;
  bool visible = true;
};
Extent ScrollRange(const std::vector<PlacedControl>& controls);

// Which scroll bars a window needs for a range and the client size it has with no bar
// (each bar narrows the other direction by its thickness).
struct ScrollBars {
  bool vertical = false, horizontal = false;
  bool operator==(const ScrollBars&) const = default;
};
ScrollBars NeededScrollBars(Extent range, Extent clientWithoutBars, int verticalBarWidth, int horizontalBarHeight);

// A colour of 8 bits a channel.
struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

}  // namespace qv
