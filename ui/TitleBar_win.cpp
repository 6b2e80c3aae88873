#include "ui/TitleBar_win.h"

#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

class DwmTitleBar : public TitleBar {
 public:
  bool SetDarkTitleBar(HWND window, int attribute, bool dark) override {
    using SetAttribute = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
    try {
      // dwmapi.dll from the system folder, loaded the first time a dark window asks.
      static auto* set = SystemFunction<SetAttribute>("dwmapi.dll", "DwmSetWindowAttribute");
      const BOOL value = dark ? TRUE : FALSE;
      return SUCCEEDED(set(window, static_cast<DWORD>(attribute), &value, sizeof value));
    } catch (const std::exception&) {
      return false;  // no window manager to ask: the title bar stays as the system draws it
    }
  }
};

}  // namespace

template <>
TitleBar& SeamDefault<TitleBar>() {
  static DwmTitleBar titleBar;
  return titleBar;
}

}  // namespace qv
