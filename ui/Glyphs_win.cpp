/*
 * Draws icon shapes as filled polygons around the centre of a box. DrawGlyph works out the corner
 * points from the character height in whole pixels, and FillPolygon paints them.
 */
#include "ui/Glyphs_win.h"

#include <algorithm>
#include <vector>

#include "platform/Gdi_win.h"

namespace qv {
namespace {

void FillPolygon(HDC dc, const std::vector<POINT>& points, COLORREF colour) {
  // The handles are declared before the selections and so outlive them, as locals are destroyed in
  // reverse order.
  BrushHandle brush(CreateSolidBrush(colour));
  // Polygon outlines with the selected pen, so the pen takes the fill colour; the default pen
  // would leave a black edge.
  PenHandle pen(CreatePen(PS_SOLID, 1, colour));
  SelectedObject selectBrush(dc, brush.Get());
  SelectedObject selectPen(dc, pen.Get());
  Polygon(dc, points.data(), static_cast<int>(points.size()));
}

POINT Centre(const RECT& box) { return {(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

}  // namespace

void DrawGlyph(HDC dc, Glyph glyph, const RECT& box, int charHeight, COLORREF colour) {
  const POINT c = Centre(box);
  switch (glyph) {
    case Glyph::PlayTriangle: {
      // An equilateral-looking triangle about two thirds of the character height.
      const int h = charHeight * 2 / 3, w = h * 7 / 8;
      FillPolygon(dc, {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y}, {c.x - w / 2, c.y + h / 2}}, colour);
      break;
    }
    case Glyph::DownloadArrow: {
      // A block arrow pointing down: a shaft and a head as wide as the cell.
      const int h = charHeight * 3 / 4;
      // With a character height of 16, h is 12, the head is 9 wide unless the box is narrower, and
      // the shaft is 3.
      const int headWidth = std::min<int>(box.right - box.left, h * 3 / 4), shaft = headWidth / 3;
      const int top = c.y - h / 2, neck = c.y + h / 8, tip = c.y + h / 2;
      FillPolygon(dc,
                  {{c.x - shaft / 2, top},
                   {c.x + shaft / 2, top},
                   {c.x + shaft / 2, neck},
                   {c.x + headWidth / 2, neck},
                   {c.x, tip},
                   {c.x - headWidth / 2, neck},
                   {c.x - shaft / 2, neck}},
                  colour);
      break;
    }
    case Glyph::DownTriangle: {
      // At least 5 wide, so that it stays a triangle at small sizes: height 6 gives w 5 and h 3.
      // The tip is placed as top plus h, which keeps odd heights whole.
      const int w = std::max(5, charHeight * 2 / 3), h = (w + 1) / 2;
      FillPolygon(dc, {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x, c.y - h / 2 + h}}, colour);
      break;
    }
    case Glyph::None:
      break;
  }
}

}  // namespace qv
