#include "platform/AppIcon_win.h"

#include "platform/WindowBase_win.h"

namespace qv {
namespace {

// The image of the icon nearest to the size, scaled where the icon has no image of it.
HICON LoadAppIcon(int width, int height) {
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAppIconId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
}

}  // namespace

void WindowIcons::Apply(HWND window, int dpi) {
  if (window == nullptr || dpi == dpi_) return;
  IconHandle small(LoadAppIcon(SystemMetricForDpi(SM_CXSMICON, dpi), SystemMetricForDpi(SM_CYSMICON, dpi)));
  IconHandle large(LoadAppIcon(SystemMetricForDpi(SM_CXICON, dpi), SystemMetricForDpi(SM_CYICON, dpi)));
  if (!small.Get() || !large.Get()) return;
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.Get()));
  // The window now shows the new ones: the old ones may go.
  small_ = std::move(small);
  large_ = std::move(large);
  dpi_ = dpi;
}

}  // namespace qv
