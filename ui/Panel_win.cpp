#include "ui/Panel_win.h"

#include "platform/Gdi_win.h"
#include "ui/Button_win.h"

namespace qv {

void TPanel::SetBounds(const RECT& bounds) {
  if (EqualRect(&bounds, &bounds_)) return;
  Invalidate();
  bounds_ = bounds;
  Invalidate();
}

void TPanel::InvalidateArea(const RECT& area) {
  RECT inWindow = area;
  OffsetRect(&inWindow, bounds_.left, bounds_.top);
  host_->InvalidateArea(inWindow);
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
  RECT visible;
  if (!IntersectRect(&visible, &bounds_, &area)) return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
  POINT previous;
  OffsetViewportOrgEx(dc, bounds_.left, bounds_.top, &previous);
  RECT inPanel = visible;
  OffsetRect(&inPanel, -bounds_.left, -bounds_.top);
  RECT edge{0, 0, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top};
  FillRect(dc, &edge, GetSysColorBrush(COLOR_WINDOW));
  PaintLabels(dc, labels_, inPanel);
  {
    SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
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
