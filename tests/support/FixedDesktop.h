// A stand-in desktop for layouts the test machine does not have (Wine sees one monitor):
// reports the monitors, foreground window and pointer it is given, and records what the
// program asks of the foreground.
#pragma once
#include <vector>

#include "platform/Desktop.h"

namespace qv::test {

class FixedDesktop : public Desktop {
 public:
  std::vector<MonitorArea> Monitors() override { return monitors; }
  std::optional<ScreenRect> ForegroundWindowFrame() override { return foreground; }
  std::optional<ScreenPoint> PointerPosition() override { return pointer; }
  bool TakeForeground(void* window) override {
    foregroundRequests.push_back(window);
    return grantsForeground;
  }
  void FlashTaskbarButton(void* window, bool on) override { flashes.push_back({window, on}); }

  std::vector<MonitorArea> monitors{{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 96, true}};
  std::optional<ScreenRect> foreground;
  std::optional<ScreenPoint> pointer;
  bool grantsForeground = true;  // false: the system refuses, as it does while the user works elsewhere

  struct Flash {
    void* window;
    bool on;
    bool operator==(const Flash&) const = default;
  };
  std::vector<void*> foregroundRequests;
  std::vector<Flash> flashes;
};

// Makes the stand-in the program's desktop for the lifetime of the object.
class UseDesktop {
 public:
  explicit UseDesktop(Desktop& desktop) : override_(desktop) {}

 private:
  DesktopSeam::Override override_;
};

}  // namespace qv::test
