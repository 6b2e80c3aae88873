// The desktop as a window placed for the user sees it: the monitors with their work areas
// and DPIs, the window the user works in, the pointer; and coming to the front.
#pragma once
#include <optional>
#include <vector>

#include "platform/Seam.h"

namespace qv {

// A rectangle in virtual-screen pixels; right and bottom are outside it.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct MonitorArea {
  ScreenRect bounds;    // the whole monitor
  ScreenRect workArea;  // without the task bar and docked bars
  int dpi = 96;         // its effective DPI
  bool primary = false;
  bool operator==(const MonitorArea&) const = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Every monitor of the desktop, the primary one among them.
  virtual std::vector<MonitorArea> Monitors() = 0;
  // The frame of the window the user works in (the foreground window); nothing when there
  // is none.
  virtual std::optional<ScreenRect> ForegroundWindowFrame() = 0;
  // Where the pointer is; nothing when the system cannot say.
  virtual std::optional<ScreenPoint> PointerPosition() = 0;
  // Brings the top-level window to the front and activates it; false when the system refused.
  virtual bool TakeForeground(void* window) = 0;
  // Flashes the window's task-bar button and caption until it is stopped (on = false).
  virtual void FlashTaskbarButton(void* window, bool on) = 0;
};

using DesktopSeam = Seam<Desktop>;

}  // namespace qv
