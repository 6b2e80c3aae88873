#include "ui/Label_win.h"

#include <algorithm>

#include "platform/AnsiText_win.h"
#include "platform/Font_win.h"
#include "platform/Gdi_win.h"
#include "ui/Contrast_win.h"

namespace qv {

namespace {

Rgb RoleColour(const Palette& palette, TextRole role) {
  switch (role) {
    case TextRole::GrayText: return palette.grayText;
    case TextRole::Link: return palette.link;
    case TextRole::PanelText: return palette.panelText;
    case TextRole::PanelGrayText: return palette.panelGrayText;
    case TextRole::PlayGlyph: return palette.playGlyph;
    case TextRole::DownloadGlyph: return palette.downloadGlyph;
    case TextRole::Warning: return palette.warning;
    case TextRole::Text: break;
  }
  return palette.text;
}

}  // namespace

void TLabel::Create(TControlHost& host, const std::string& caption, const RECT& bounds, int id) {
  caption_ = caption;
  // The place is set before the host is attached, so a first Create asks for no repaint.
  SetBounds(bounds);
  Attach(host, id);
}

void TLabel::SetCaption(const std::string& caption) {
  Invalidate();
  caption_ = caption;
  captionFont_ = nullptr;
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
  captionFont_ = nullptr;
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

HFONT TLabel::CaptionFont(HDC dc) const {
  if (style_.glyph != Glyph::None) return font_;
  if (captionFont_ == nullptr) captionFont_ = FontForText(dc, font_, AnsiToWide(caption_));
  return captionFont_;
}

// Captions are the program's 8-bit text (UTF-8). They are drawn as UTF-16 so that a font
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
  SelectedObject select(dc, CaptionFont(dc));
  RECT rect{0, 0, 0, 0};
  // An empty caption still has the height of one line.
  DrawCaption(dc, caption_.empty() ? std::string(" ") : caption_, rect, TextFlags() | DT_CALCRECT);
  return {caption_.empty() ? 0 : rect.right - rect.left, rect.bottom - rect.top};
}

// Expects the label's font to be selected in dc already, as Shown does; otherwise the widths would
// belong to another font.
TLabel::ShownText TLabel::FitCaption(HDC dc) const {
  ShownText shown;
  const RECT& place = Bounds();
  const LONG width = place.right - place.left, height = place.bottom - place.top;
  // Lines are measured one at a time, so wrapping and alignment are taken out here and worked out
  // by hand below. Draw must use matching flags or the text would not fit its rectangles.
  const UINT lineFlags = (TextFlags() & ~(DT_WORDBREAK | DT_CENTER | DT_RIGHT)) | DT_SINGLELINE;
  const auto measure = [&](std::string_view text) {
    RECT rect{0, 0, 0, 0};
    DrawCaption(dc, std::string(text), rect, lineFlags | DT_CALCRECT);
    return static_cast<int>(rect.right - rect.left);
  };
  RECT one{0, 0, 0, 0};
  DrawCaption(dc, " ", one, lineFlags | DT_CALCRECT);
  // At least 1, because the height is divided by it below.
  const int lineHeight = std::max<LONG>(1, one.bottom - one.top);
  FitRules rules;
  rules.width = width;
  rules.wordWrap = style_.wordWrap;
  // Only whole lines count, but at least one: a place 40 high with lines of 13 holds 3.
  rules.maxLines = style_.wordWrap ? std::max<int>(1, height / lineHeight) : 1;
  rules.prefixes = style_.showAccelChar;
  FittedText fitted = FitText(caption_, rules, measure);
  shown.clipped = fitted.clipped;
  const int lines = static_cast<int>(fitted.lines.size());
  LONG top = place.top;
  // One line of 13 in a place 40 high starts 13 down. Text taller than the place starts at its top
  // instead of above it.
  if (style_.centreVertically) top += std::max(0, static_cast<int>(height) - lines * lineHeight) / 2;
  for (std::string& line : fitted.lines) {
    const LONG lineWidth = line.empty() ? 0 : measure(line);
    LONG left = place.left;
    if (style_.align == TextAlign::Centre) left += (width - lineWidth) / 2;
    if (style_.align == TextAlign::Right) left = place.right - lineWidth;
    const RECT rect{left, top, left + lineWidth, top + lineHeight};
    // An empty line keeps its rectangle and its height but adds nothing to the extent.
    if (lineWidth > 0) UnionRect(&shown.extent, &shown.extent, &rect);
    shown.lineRects.push_back(rect);
    shown.lines.push_back(std::move(line));
    top += lineHeight;
  }
  return shown;
}

const TLabel::ShownText& TLabel::Shown(HDC dc) const {
  const RECT& place = Bounds();
  FitKey key{caption_, place, font_};
  if (!(key == fitKey_)) {
    SelectedObject select(dc, CaptionFont(dc));
    if (style_.glyph != Glyph::None) {
      shown_ = {{caption_}, {place}, place, false};
    } else {
      shown_ = FitCaption(dc);
    }
    fitKey_ = std::move(key);
  }
  return shown_;
}

void TLabel::Draw(HDC dc) const {
  const COLORREF colour = ToColorRef(RoleColour(CurrentPalette(), style_.role));
  if (style_.glyph != Glyph::None) {
    RECT rect = Bounds();
    if (!symbolFont_) {
      DrawGlyph(dc, style_.glyph, rect, charHeight_, colour);
      return;
    }
    SelectedObject select(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawCaption(dc, caption_, rect, TextFlags());
    return;
  }
  // Each line in its own place, so that nothing is drawn past the label's place and a cut
  // shows as an ellipsis, never as half a word or half a character.
  const ShownText& shown = Shown(dc);
  SelectedObject select(dc, CaptionFont(dc));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  const UINT lineFlags = (TextFlags() & ~(DT_WORDBREAK | DT_CENTER | DT_RIGHT)) | DT_SINGLELINE | DT_NOCLIP;
  for (size_t i = 0; i < shown.lines.size(); ++i) {
    RECT rect = shown.lineRects[i];
    DrawCaption(dc, shown.lines[i], rect, lineFlags);
  }
}

void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area) {
  for (const TLabel* label : labels) {
    if (!label->Visible()) continue;
    RECT overlap;
    // IntersectRect fails for an empty rectangle, so a label without a size is skipped too.
    if (IntersectRect(&overlap, &label->Bounds(), &area)) label->Draw(dc);
  }
}

TLabel* PointerLabelAt(const std::vector<TLabel*>& labels, POINT point) {
  // A label without handlers is passed over, so a link beneath it still gets the pointer. PtInRect
  // leaves out the right and bottom edges, so flush neighbours never both match.
  for (auto at = labels.rbegin(); at != labels.rend(); ++at)
    if ((*at)->Visible() && (*at)->TakesPointer() && PtInRect(&(*at)->Bounds(), point)) return *at;
  return nullptr;
}

}  // namespace qv
