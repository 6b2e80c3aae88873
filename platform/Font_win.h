// Fonts of the windows: faces that may be missing on the machine fall back to the system's
// user-interface font at the same height.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/Gdi_win.h"

namespace qv {

struct FontSpec {
  std::string face;     // empty: the system's user-interface font
  int height = 11;      // character height in pixels at 96 DPI
  BYTE charset = DEFAULT_CHARSET;
  bool underline = false;
};

// Whether a font family of that name is installed.
bool FontFamilyExists(std::string_view face);
// The face of the system's font for messages and dialogs.
std::string SystemUiFontFace();
// The font at this DPI; a face that is not installed is replaced by the system's UI font.
FontHandle CreateUiFont(const FontSpec& spec, int dpi);

}  // namespace qv
