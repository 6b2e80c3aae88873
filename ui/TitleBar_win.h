// The title bar's light or dark look, asked of the desktop window manager
// (DwmSetWindowAttribute): a seam, so that tests can see which request was made.
#pragma once
#include <windows.h>

#include "platform/Seam.h"

namespace qv {

class TitleBar {
 public:
  virtual ~TitleBar() = default;
  // Asks for a dark (or light) title bar through `attribute` (19 or 20, by the Windows
  // build); false when the system refused or has no such request.
  virtual bool SetDarkTitleBar(HWND window, int attribute, bool dark) = 0;
};

using TitleBarSeam = Seam<TitleBar>;

}  // namespace qv
