/*
 * Picks a monitor and computes a centred frame from plain rectangles, without asking the system.
 * PlaceWhereTheUserIs gets an index from ChooseMonitor, asks the caller for the frame's size at
 * that monitor's DPI, and centres it. Monitors are matched by their full bounds, but the frame is
 * placed by the work area.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>

namespace qv {
namespace {

long long OverlapArea(const ScreenRect& a, const ScreenRect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides must be positive: rectangles apart in both directions give two negative sides,
  // whose product would look like an overlap.
  return width > 0 && height > 0 ? width * height : 0;
}

// Where a span of `size` starts when centred in [low, high) and kept inside; a span larger
// than the room starts at `low`.
int CentreInSpan(int size, int low, int high) {
  const int centred = low + (high - low - size) / 2;
  // A size of 1000 in [0, 800) gives centred -100 and high - size -200; the outer max brings the
  // start back to 0.
  return std::max(low, std::min(centred, high - size));
}

}  // namespace

std::optional<size_t> MonitorOfRect(const std::vector<MonitorArea>& monitors, const ScreenRect& rect) {
  std::optional<size_t> best;
  long long bestArea = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const long long area = OverlapArea(monitors[i].bounds, rect);
    if (area > bestArea) {  // on a tie the first keeps it
      best = i;
      bestArea = area;
    }
  }
  return best;
}

std::optional<size_t> MonitorOfPoint(const std::vector<MonitorArea>& monitors, ScreenPoint point) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    const ScreenRect& b = monitors[i].bounds;
    // The right and bottom edges are excluded, so a point on the line between two adjoining
    // monitors belongs to one of them.
    if (point.x >= b.left && point.x < b.right && point.y >= b.top && point.y < b.bottom) return i;
  }
  return std::nullopt;
}

size_t ChooseMonitor(const std::vector<MonitorArea>& monitors, const std::optional<ScreenRect>& foreground,
                     const std::optional<ScreenPoint>& pointer) {
  if (foreground) {
    if (const auto holding = MonitorOfRect(monitors, *foreground)) return *holding;
  }
  if (pointer) {
    if (const auto under = MonitorOfPoint(monitors, *pointer)) return *under;
  }
  const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
  return primary != monitors.end() ? static_cast<size_t>(primary - monitors.begin()) : 0;
}

ScreenRect CentreInWorkArea(Extent frame, const ScreenRect& workArea) {
  const int left = CentreInSpan(frame.width, workArea.left, workArea.right);
  const int top = CentreInSpan(frame.height, workArea.top, workArea.bottom);
  return {left, top, left + frame.width, top + frame.height};
}

WindowPlace PlaceWhereTheUserIs(const std::vector<MonitorArea>& monitors, const std::optional<ScreenRect>& foreground,
                                const std::optional<ScreenPoint>& pointer, const std::function<Extent(int dpi)>& frameAtDpi) {
  if (monitors.empty()) {
    const Extent frame = frameAtDpi(96);
    const ScreenRect origin{0, 0, frame.width, frame.height};
    return {origin, 96, origin};
  }
  const MonitorArea& monitor = monitors[ChooseMonitor(monitors, foreground, pointer)];
  // An unknown DPI counts as 96, settled before the frame is measured.
  const int dpi = monitor.dpi > 0 ? monitor.dpi : 96;
  return {CentreInWorkArea(frameAtDpi(dpi), monitor.workArea), dpi, monitor.workArea};
}

}  // namespace qv
