// Labels: captions drawn by their host. The host paints its background and then its visible
// labels in creation order, so labels are transparent and overlap as drawn. A label that
// takes the pointer (a link) gets its events from the host, which hit-tests it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/DrawnControl_win.h"
#include "ui/FormLayout.h"
#include "ui/Glyphs_win.h"
#include "ui/TextFit.h"

namespace qv {

// Which of the palette's colours a label's text or icon takes.
enum class TextRole { Text, GrayText, Link, PanelText, PanelGrayText, PlayGlyph, DownloadGlyph, Warning };

struct LabelStyle {
  TextAlign align = TextAlign::Left;
  bool autoSize = false;
  bool wordWrap = false;
  bool centreVertically = false;
  bool showAccelChar = true;   // "&&" shows one ampersand, "&x" underlines x
  TextRole role = TextRole::Text;
  Glyph glyph = Glyph::None;   // drawn instead of the caption when its symbol font is missing
};

class TLabel : public TDrawnControl {
 public:
  TLabel(const char* name, LabelStyle style) : TDrawnControl(name), style_(style) {}

  void Create(TControlHost& host, const std::string& caption, const RECT& bounds, int id);
  const LabelStyle& Style() const { return style_; }
  // Another of the palette's colours for the text (a line that turns into a warning).
  void SetRole(TextRole role) {
    style_.role = role;
    Invalidate();
  }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // The font used for the caption (owned by the host); `symbolFont` tells that it is the
  // glyph's own symbol font, so that the caption is drawn and not the shape.
  void SetFont(HFONT font, int charHeight, bool symbolFont = false);
  HFONT Font() const { return font_; }

  // The size of the caption in the label's font.
  Extent MeasureCaption(HDC dc) const;

  // How the caption shows in the label's place: its lines (the last one ends with an
  // ellipsis when the caption needs more room) and where they are drawn, in the host's
  // coordinates. Glyph labels show their caption as it is.
  struct ShownText {
    std::vector<std::string> lines;
    std::vector<RECT> lineRects;
    RECT extent{0, 0, 0, 0};  // what the drawn lines cover; empty for no text
    bool clipped = false;
  };
  const ShownText& Shown(HDC dc) const;
  // Draws the caption in the host's coordinates, where the label lies.
  void Draw(HDC dc) const;

  // Pointer events; a label without any lets the pointer through to what lies below.
  bool TakesPointer() const { return onClick || onMouseEnter || onMouseLeave; }
  std::function<void()> onClick, onMouseEnter, onMouseLeave;
  LPCSTR cursor = IDC_ARROW;

 private:
  bool Shows() const override { return visible_; }
  UINT TextFlags() const;
  // The font the caption is measured and drawn in: the label's own, or the one that can draw
  // it (FontForText), asked again only after the caption or the font has changed.
  HFONT CaptionFont(HDC dc) const;
  void DrawCaption(HDC dc, const std::string& text, RECT& rect, UINT flags) const;
  ShownText FitCaption(HDC dc) const;

  LabelStyle style_;
  std::string caption_;
  bool visible_ = true;
  HFONT font_ = nullptr;
  int charHeight_ = 11;
  bool symbolFont_ = false;
  mutable HFONT captionFont_ = nullptr;  // null: not asked since the last change
  // The last fitting, for the caption, place and font it was made for.
  struct FitKey {
    std::string caption;
    RECT place{0, 0, -1, -1};
    HFONT font = nullptr;
    bool operator==(const FitKey& other) const {
      return caption == other.caption && EqualRect(&place, &other.place) && font == other.font;
    }
  };
  mutable FitKey fitKey_;
  mutable ShownText shown_;
};

// Paints the labels of a host, in creation order, that intersect `area`.
void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area);
// The topmost visible label at `point` that takes the pointer, or null.
TLabel* PointerLabelAt(const std::vector<TLabel*>& labels, POINT point);

}  // namespace qv
