/*
 * Paints a panel and its contents into the device context of the window it sits on. SetPressed and
 * SetOutlineDotted ask for a repaint when their value changes, and Paint later reads both flags.
 * Inside Paint the origin moves to the panel's corner, so labels and buttons draw in panel
 * coordinates.
 */
#include "ui/Panel_win.h"

#include "platform/Gdi_win.h"
#include "ui/Button_win.h"
#include "ui/Contrast_win.h"

namespace qv {

void TPanel::InvalidateArea(const RECT& area) {
  RECT inWindow = area;
  // A child's corner at (264, 44) in a panel at (328, 128) becomes (592, 172) for the host.
  OffsetRect(&inWindow, Bounds().left, Bounds().top);
  Host()->InvalidateArea(inWindow);
}

void TPanel::SetOutlineDotted(bool dotted) {
  if (dotted == outlineDotted_) return;
  outlineDotted_ = dotted;
  Invalidate();
}

void TPanel::SetPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  Invalidate();
}

void TPanel::Paint(HDC dc, const RECT& area, const TButton* focused) const {
  const RECT& bounds = Bounds();
  RECT visible;
  if (!IntersectRect(&visible, &bounds, &area)) return;
  const int saved = SaveDC(dc);
  // Clip before moving the origin: the bounds are window coordinates and would otherwise be
  // shifted twice.
  IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  POINT previous;
  OffsetViewportOrgEx(dc, bounds.left, bounds.top, &previous);
  RECT inPanel = visible;
  OffsetRect(&inPanel, -bounds.left, -bounds.top);
  RECT edge{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  const Palette& palette = CurrentPalette();
  {
    BrushHandle face(CreateSolidBrush(ToColorRef(palette.panel)));
    FillRect(dc, &edge, face.Get());
  }
  PaintLabels(dc, labels_, inPanel);
  {
    // Rectangle fills with the selected brush, which would cover the labels.
    SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
    const COLORREF frame = ToColorRef(palette.panelFrame);
    if (pressed_) {
      PenHandle line(CreatePen(PS_SOLID, 1, frame));
      SelectedObject select(dc, line.Get());
      Rectangle(dc, edge.left, edge.top, edge.right, edge.bottom);
    }
    if (outlineDotted_) {
      // The frame shape lies on the inner edge of the border, on top of the labels.
      InflateRect(&edge, -innerBorder_, -innerBorder_);
      PenHandle dots(CreatePen(PS_DOT, 1, frame));
      SelectedObject select(dc, dots.Get());
      SetBkMode(dc, TRANSPARENT);
      Rectangle(dc, edge.left, edge.top, edge.right, edge.bottom);
    }
  }
  for (const TButton* button : buttons_) button->Paint(dc, button == focused);
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
  RestoreDC(dc, saved);
}

}  // namespace qv
