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

// The font that draws `text`: `declared` when its face has a glyph for each of the text's
// characters, otherwise the system's message font at the declared font's height. A face may
// lack a script and take no part in font linking (a raster face such as MS Sans Serif):
// its text would show as boxes, while the message font is the one the system keeps able to
// draw its own language. Symbol fonts stay as they are. The message fonts made here last as
// long as the program; callers keep the answer until the text or the font changes.
HFONT FontForText(HDC dc, HFONT declared, std::wstring_view text);

}  // namespace qv
