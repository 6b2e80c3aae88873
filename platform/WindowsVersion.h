// The version of Windows the program runs on, as the system itself reports it (not the
// compatibility version that GetVersionEx gives a program without a matching manifest).
#pragma once
#include <compare>
#include <cstdint>

#include "platform/Seam.h"

namespace qv {

struct WindowsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  auto operator<=>(const WindowsVersion&) const = default;
};

class SystemVersion {
 public:
  virtual ~SystemVersion() = default;
  virtual WindowsVersion Get() = 0;
};

using SystemVersionSeam = Seam<SystemVersion>;

inline WindowsVersion CurrentWindowsVersion() { return SystemVersionSeam::Get().Get(); }

}  // namespace qv
