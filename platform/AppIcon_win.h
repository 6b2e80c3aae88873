// The program's own icon (the first icon resource of the executable) on a window's title bar
// and task-bar button, at the sizes the system shows them at the window's DPI.
#pragma once
#include <windows.h>

#include "platform/UniqueResource.h"

namespace qv {

// The resource id of the program's icon in its executable.
inline constexpr int kAppIconId = 1;

// An icon this program loaded; DestroyIcon on release. Move-only.
struct IconTraits : NullIsEmpty<HICON> {
  static void Release(HICON icon) noexcept { DestroyIcon(icon); }
};
using IconHandle = UniqueResource<HICON, IconTraits>;

// The small and the large icon a window shows; set again when its DPI changes. A program
// without the icon resource (a test program) keeps the system's default. The icons are
// the process's, loaded once per size, and stay until it ends.
class WindowIcons {
 public:
  void Apply(HWND window, int dpi);

 private:
  int dpi_ = 0;
};

}  // namespace qv
