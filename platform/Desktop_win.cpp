#include <windows.h>

#include <cstring>

#include "platform/Desktop.h"
#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The monitor's effective DPI: GetDpiForMonitor (Windows 8.1 and later), else the system's.
int MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const GetDpiForMonitorFunction getDpiForMonitor = [] {
    const HMODULE shcore = LoadSystemLibrary("shcore.dll");
    return shcore != nullptr ? reinterpret_cast<GetDpiForMonitorFunction>(
                                   reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                             : nullptr;
  }();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT dpiX = 0, dpiY = 0;
  if (getDpiForMonitor != nullptr && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiY > 0)
    return static_cast<int>(dpiY);
  return SystemDpi();
}

struct Enumerated {
  HMONITOR handle;
  MonitorArea area;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info))
    reinterpret_cast<std::vector<Enumerated>*>(list)->push_back(
        {monitor, {FromRect(info.rcMonitor), FromRect(info.rcWork), 96, (info.dwFlags & MONITORINFOF_PRIMARY) != 0}});
  return TRUE;
}

// The shell's desktop spans every monitor: it says nothing about where the user looks.
bool IsShellDesktop(HWND window) {
  if (window == GetShellWindow()) return true;
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, "WorkerW") == 0 || std::strcmp(name, "Progman") == 0;
}

class WinDesktop : public Desktop {
 public:
  std::vector<MonitorArea> Monitors() override {
    std::vector<Enumerated> found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    // GetDpiForMonitor is in shcore, whose load a start-up feels. One monitor has the
    // system's DPI unless its scale changed since sign-in, and a window learns its true DPI
    // when it is made: shcore is loaded only to tell monitors apart.
    std::vector<MonitorArea> monitors;
    for (Enumerated& monitor : found) {
      monitor.area.dpi = found.size() > 1 ? MonitorDpi(monitor.handle) : SystemDpi();
      monitors.push_back(monitor.area);
    }
    return monitors;
  }

  std::optional<ScreenRect> ForegroundWindowFrame() override {
    const HWND window = GetForegroundWindow();
    // A minimised window lies off every screen.
    if (window == nullptr || IsIconic(window) || IsShellDesktop(window)) return std::nullopt;
    RECT frame;
    if (!GetWindowRect(window, &frame)) return std::nullopt;
    return FromRect(frame);
  }

  std::optional<ScreenPoint> PointerPosition() override {
    POINT at;
    if (!GetCursorPos(&at)) return std::nullopt;
    return ScreenPoint{at.x, at.y};
  }

  bool TakeForeground(void* window) override {
    const HWND handle = static_cast<HWND>(window);
    return SetForegroundWindow(handle) && GetForegroundWindow() == handle;
  }

  void FlashTaskbarButton(void* window, bool on) override {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = static_cast<HWND>(window);
    flash.dwFlags = on ? FLASHW_ALL | FLASHW_TIMER : FLASHW_STOP;
    FlashWindowEx(&flash);
  }
};

}  // namespace

template <>
Desktop& SeamDefault<Desktop>() {
  static WinDesktop desktop;
  return desktop;
}

}  // namespace qv
