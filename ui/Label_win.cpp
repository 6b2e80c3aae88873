#include "ui/Label_win.h"

#include <algorithm>

#include "platform/AnsiText_win.h"
#include "platform/Gdi_win.h"
#include "ui/Contrast_win.h"

namespace qv {

void TLabel::Create(TControlHost& host, const std::string& caption, const RECT& bounds, int id) {
  caption_ = caption;
  SetBounds(bounds);
  Attach(host, id);
}

void TLabel::SetCaption(const std::string& caption) {
  Invalidate();
  caption_ = caption;
  Host()->LabelChanged(*this);
  Invalidate();
}

void TLabel::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Host()->LabelChanged(*this);
  Invalidate();
}

void TLabel::SetFont(HFONT font, int charHeight, bool symbolFont) {
  font_ = font;
  charHeight_ = charHeight;
  symbolFont_ = symbolFont;
  Invalidate();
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
  SelectedObject select(dc, font_);
  RECT rect{0, 0, 0, 0};
  // An empty caption still has the height of one line.
  DrawCaption(dc, caption_.empty() ? std::string(" ") : caption_, rect, TextFlags() | DT_CALCRECT);
  return {caption_.empty() ? 0 : rect.right - rect.left, rect.bottom - rect.top};
}

void TLabel::Draw(HDC dc) const {
  RECT rect = Bounds();
  const COLORREF colour = TextColour(style_.colourIndex, style_.colour);
  if (style_.glyph != Glyph::None && !symbolFont_) {
    DrawGlyph(dc, style_.glyph, rect, charHeight_, colour);
    return;
  }
  SelectedObject select(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  if (style_.centreVertically) {
    RECT measured = rect;
    DrawCaption(dc, caption_, measured, TextFlags() | DT_CALCRECT);
    const int spare = (rect.bottom - rect.top) - (measured.bottom - measured.top);
    if (spare > 0) rect.top += spare / 2;
  }
  DrawCaption(dc, caption_, rect, TextFlags());
}

void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area) {
  for (const TLabel* label : labels) {
    if (!label->Visible()) continue;
    RECT overlap;
    if (IntersectRect(&overlap, &label->Bounds(), &area)) label->Draw(dc);
  }
}

TLabel* PointerLabelAt(const std::vector<TLabel*>& labels, POINT point) {
  for (auto at = labels.rbegin(); at != labels.rend(); ++at)
    if ((*at)->Visible() && (*at)->TakesPointer() && PtInRect(&(*at)->Bounds(), point)) return *at;
  return nullptr;
}

}  // namespace qv
