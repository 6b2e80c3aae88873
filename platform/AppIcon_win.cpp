#include "platform/AppIcon_win.h"

#include "platform/WindowBase_win.h"

#include <mutex>
#include <vector>

namespace qv {
namespace {

// The image of the icon nearest to the size, scaled where the icon has no image of it. Loaded
// once per size for the process: the application window and the chooser show the same ones,
// and every load costs the start-up time (it decodes the images of the resource).
HICON AppIcon(int width, int height) {
  struct Loaded {
    int width, height;
    IconHandle icon;
  };
  static std::mutex guard;
  static std::vector<Loaded> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  for (const Loaded& entry : loaded)
    if (entry.width == width && entry.height == height) return entry.icon.Get();
  IconHandle icon(static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAppIconId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  if (!icon.Get()) return nullptr;
  loaded.push_back({width, height, std::move(icon)});
  return loaded.back().icon.Get();
}

}  // namespace

void WindowIcons::Apply(HWND window, int dpi) {
  if (window == nullptr || dpi == dpi_) return;
  const HICON small = AppIcon(SystemMetricForDpi(SM_CXSMICON, dpi), SystemMetricForDpi(SM_CYSMICON, dpi));
  const HICON large = AppIcon(SystemMetricForDpi(SM_CXICON, dpi), SystemMetricForDpi(SM_CYICON, dpi));
  if (small == nullptr || large == nullptr) return;
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  dpi_ = dpi;
}

}  // namespace qv
