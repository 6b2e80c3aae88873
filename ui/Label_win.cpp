#include "ui/Label_win.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/AnsiText_win.h"
#include "platform/Gdi_win.h"
#include "platform/Window_win.h"

namespace qv {

void TLabel::Create(TLabelHost& host, HWND parent, const std::string& caption, const RECT& bounds, int id) {
  host_ = &host;
  CreateHandle({"TLabel", 0, IDC_ARROW}, 0, WS_CHILD | WS_VISIBLE, caption.c_str(), bounds, parent, id);
  SetControlName(Handle(), name_);
}

std::string TLabel::Caption() const {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  return text;
}

void TLabel::SetCaption(const std::string& caption) {
  SetWindowTextA(Handle(), caption.c_str());
  host_->LabelChanged(*this);
  InvalidateInHost();
}

// Labels that overlap this one show its caption too: the whole area repaints.
void TLabel::InvalidateInHost() {
  const RECT area = BoundsInHost();
  RedrawWindow(GetParent(Handle()), &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool TLabel::Visible() const { return (GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void TLabel::SetVisible(bool visible) {
  ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
  host_->LabelChanged(*this);
  InvalidateInHost();
}

void TLabel::SetFont(HFONT font, int charHeight, bool symbolFont) {
  font_ = font;
  charHeight_ = charHeight;
  symbolFont_ = symbolFont;
  if (Handle() != nullptr) InvalidateInHost();
}

UINT TLabel::TextFlags() const {
  UINT flags = DT_EXPANDTABS;
  if (style_.align == TextAlign::Centre) flags |= DT_CENTER;
  if (style_.align == TextAlign::Right) flags |= DT_RIGHT;
  if (style_.wordWrap) flags |= DT_WORDBREAK;
  if (!style_.showAccelChar) flags |= DT_NOPREFIX;
  return flags;
}

// Captions are ANSI text in the system code page. They are drawn as UTF-16 so that a font
// declared with another character set (several labels use the Cyrillic one) cannot turn
// accented letters into that set's letters. Symbol glyphs keep their byte codes.
void TLabel::DrawCaption(HDC dc, const std::string& text, RECT& rect, UINT flags) const {
  if (style_.glyph != Glyph::None) {
    DrawTextA(dc, text.c_str(), -1, &rect, flags);
    return;
  }
  DrawTextW(dc, AnsiToWide(text).c_str(), -1, &rect, flags);
}

Extent TLabel::MeasureCaption(HDC dc) const {
  const std::string caption = Caption();
  SelectedObject select(dc, font_);
  RECT rect{0, 0, 0, 0};
  // An empty caption still has the height of one line.
  DrawCaption(dc, caption.empty() ? std::string(" ") : caption, rect, TextFlags() | DT_CALCRECT);
  return {caption.empty() ? 0 : rect.right - rect.left, rect.bottom - rect.top};
}

RECT TLabel::BoundsInHost() const {
  RECT rect;
  GetWindowRect(Handle(), &rect);
  MapWindowPoints(nullptr, GetParent(Handle()), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void TLabel::Draw(HDC dc) const {
  RECT rect = BoundsInHost();
  const COLORREF colour = style_.colourIndex >= 0 ? GetSysColor(style_.colourIndex) : style_.colour;
  if (style_.glyph != Glyph::None && !symbolFont_) {
    DrawGlyph(dc, style_.glyph, rect, charHeight_, colour);
    return;
  }
  const std::string caption = Caption();
  SelectedObject select(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  if (style_.centreVertically) {
    RECT measured = rect;
    DrawCaption(dc, caption, measured, TextFlags() | DT_CALCRECT);
    const int spare = (rect.bottom - rect.top) - (measured.bottom - measured.top);
    if (spare > 0) rect.top += spare / 2;
  }
  DrawCaption(dc, caption, rect, TextFlags());
}

void TLabel::Paint() {
  PaintDC paint(Handle());
  const RECT inHost = BoundsInHost();
  // The host's picture of this area: its background and every label that overlaps.
  RECT area = paint.Dirty();
  OffsetRect(&area, inHost.left, inHost.top);
  SetViewportOrgEx(paint.Get(), -inHost.left, -inHost.top, nullptr);
  {
    BufferedPaint buffer(paint.Get(), area);
    host_->PaintContent(buffer.Get(), area);
  }
  SetViewportOrgEx(paint.Get(), 0, 0, nullptr);
}

void TLabel::TrackLeave() {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
  TrackMouseEvent(&track);
}

LRESULT TLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_NCHITTEST:
      return TakesPointer() ? HTCLIENT : HTTRANSPARENT;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, cursor));
      return TRUE;
    case WM_MOUSEMOVE:
      if (!hovering_) {
        hovering_ = true;
        TrackLeave();
        if (onMouseEnter) onMouseEnter();
      }
      return 0;
    case WM_MOUSELEAVE:
      hovering_ = false;
      if (onMouseLeave) onMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      SetCapture(Handle());
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPressed = pressed_;
      pressed_ = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      RECT client;
      GetClientRect(Handle(), &client);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (wasPressed && PtInRect(&client, at) && onClick) onClick();
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
  }
  return TWindowBase::HandleMessage(message, wParam, lParam);
}

void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area) {
  for (const TLabel* label : labels) {
    if (label->Handle() == nullptr || !label->Visible()) continue;
    const RECT bounds = label->BoundsInHost();
    RECT overlap;
    if (IntersectRect(&overlap, &bounds, &area)) label->Draw(dc);
  }
}

}  // namespace qv
