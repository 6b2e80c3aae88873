#include "ui/Panel_win.h"

#include "platform/Gdi_win.h"
#include "platform/Window_win.h"

namespace qv {

void TPanel::Create(HWND parent, const RECT& bounds, int id) {
  windowBrush_.Reset(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
  CreateHandle({"TPanel", 0, IDC_ARROW}, WS_EX_CONTROLPARENT,
               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, "", bounds, parent, id);
  SetControlName(Handle(), name_);
}

// The labels show the panel's picture too, outline and border included: they repaint with it.
void TPanel::SetOutlineDotted(bool dotted) {
  outlineDotted_ = dotted;
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TPanel::SetPressed(bool pressed) {
  pressed_ = pressed;
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TPanel::Repaint() { RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

void TPanel::PaintContent(HDC dc, const RECT& area) {
  FillRect(dc, &area, windowBrush_.Get());
  PaintLabels(dc, labels_, area);
  RECT edge;
  GetClientRect(Handle(), &edge);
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

void TPanel::LabelChanged(TLabel& label) {
  if (onLabelChanged) onLabelChanged(label);
}

void TPanel::Paint() {
  PaintDC paint(Handle());
  BufferedPaint buffer(paint.Get(), paint.Dirty());
  PaintContent(buffer.Get(), paint.Dirty());
}

void TPanel::ButtonDown() {
  ++buttonsDown_;
  SetCapture(Handle());
  if (onMouseDown) onMouseDown();
}

void TPanel::ButtonUp() {
  if (buttonsDown_ > 0 && --buttonsDown_ == 0 && GetCapture() == Handle()) ReleaseCapture();
  if (onMouseUp) onMouseUp();
}

LRESULT TPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(Handle(), &client);
      PaintContent(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      ButtonDown();
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      ButtonUp();
      return message == WM_XBUTTONUP ? TRUE : 0;
    case WM_CAPTURECHANGED:
      buttonsDown_ = 0;
      return 0;
    case WM_SETFOCUS:
      if (onSetFocus) onSetFocus();
      return 0;
    case WM_KILLFOCUS:
      if (onKillFocus) onKillFocus();
      return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(windowBrush_.Get());
    case WM_COMMAND:
    case WM_NOTIFY:
      // The form handles what the controls inside report.
      return SendMessageA(GetParent(Handle()), message, wParam, lParam);
  }
  return TWindowBase::HandleMessage(message, wParam, lParam);
}

}  // namespace qv
