// Where a window opens: on the monitor the user is looking at (the one that holds the
// foreground window, else the one under the pointer, else the primary one), centred in that
// monitor's work area at its DPI and kept inside it.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/Desktop.h"
#include "ui/FormLayout.h"

namespace qv {

// The monitor the rectangle overlaps most, as MonitorFromWindow finds it; nothing when it
// overlaps none (a minimised window lies off every screen).
std::optional<size_t> MonitorOfRect(const std::vector<MonitorArea>& monitors, const ScreenRect& rect);
// The monitor that holds the point; nothing when it lies between or beyond the monitors.
std::optional<size_t> MonitorOfPoint(const std::vector<MonitorArea>& monitors, ScreenPoint point);
// The monitor to open on: the foreground window's, else the pointer's, else the primary
// one (the first when none says it is primary). The list must not be empty.
size_t ChooseMonitor(const std::vector<MonitorArea>& monitors, const std::optional<ScreenRect>& foreground,
                     const std::optional<ScreenPoint>& pointer);

// A frame of this size centred in the work area and moved inside it. A frame larger than
// the work area keeps its top-left corner there, so that its title bar stays in reach.
ScreenRect CentreInWorkArea(Extent frame, const ScreenRect& workArea);

struct WindowPlace {
  ScreenRect frame;
  int dpi = 96;
  ScreenRect workArea;  // of the monitor chosen
  bool operator==(const WindowPlace&) const = default;
};
// The frame of a window whose outer size at a DPI is `frameAtDpi(dpi)`, opened where the
// user is. With no monitor at all: at the origin, at 96 DPI, in a work area of its size.
WindowPlace PlaceWhereTheUserIs(const std::vector<MonitorArea>& monitors, const std::optional<ScreenRect>& foreground,
                                const std::optional<ScreenPoint>& pointer, const std::function<Extent(int dpi)>& frameAtDpi);

}  // namespace qv
