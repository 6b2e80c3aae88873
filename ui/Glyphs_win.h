// The three icon glyphs of the chooser, drawn as shapes of their own where their symbol
// fonts ("Webdings", "Wingdings 3") are missing: the right-pointing play triangle, the
// downward arrow of "Download only" and the small down-pointing triangle of bSelectApp.
#pragma once
#include <windows.h>

namespace qv {

enum class Glyph { None, PlayTriangle, DownloadArrow, DownTriangle };

// Draws the glyph filled with `colour`, sized for a character cell of `box` whose character
// height is `charHeight` pixels.
void DrawGlyph(HDC dc, Glyph glyph, const RECT& box, int charHeight, COLORREF colour);

}  // namespace qv
