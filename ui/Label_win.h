// Labels: captions drawn by the window or panel they sit on (their host), with no window of
// their own. The host paints its background and then its visible labels in creation order,
// so labels are transparent and overlap as drawn. A label that takes the pointer (a link)
// gets its events from the host, which hit-tests it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/FormLayout.h"
#include "ui/Glyphs_win.h"

namespace qv {

class TLabel;

// The window or panel that labels sit on.
class TLabelHost {
 public:
  virtual ~TLabelHost() = default;
  // A label's caption or visibility has changed: auto-sized labels need placing again.
  virtual void LabelChanged(TLabel& label) = 0;
  // The area of a label, in the host's coordinates, must be painted again.
  virtual void InvalidateArea(const RECT& area) = 0;
};

struct LabelStyle {
  TextAlign align = TextAlign::Left;
  bool autoSize = false;
  bool wordWrap = false;
  bool centreVertically = false;
  bool showAccelChar = true;   // "&&" shows one ampersand, "&x" underlines x
  int colourIndex = COLOR_WINDOWTEXT;  // a system colour, unless colourIndex is -1
  COLORREF colour = 0;
  Glyph glyph = Glyph::None;   // drawn instead of the caption when its symbol font is missing
};

class TLabel {
 public:
  TLabel(const char* name, LabelStyle style) : name_(name), style_(style) {}
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  void Create(TLabelHost& host, const std::string& caption, const RECT& bounds, int id);
  const char* Name() const { return name_; }
  int Id() const { return id_; }
  const LabelStyle& Style() const { return style_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // The font used for the caption (owned by the host); `symbolFont` tells that it is the
  // glyph's own symbol font, so that the caption is drawn and not the shape.
  void SetFont(HFONT font, int charHeight, bool symbolFont = false);
  HFONT Font() const { return font_; }

  // The place in the host's coordinates.
  const RECT& Bounds() const { return bounds_; }
  void SetBounds(const RECT& bounds);

  // The size of the caption in the label's font.
  Extent MeasureCaption(HDC dc) const;
  // Draws the caption in the host's coordinates, where the label lies.
  void Draw(HDC dc) const;

  // Pointer events; a label without any lets the pointer through to what lies below.
  bool TakesPointer() const { return onClick || onMouseEnter || onMouseLeave; }
  std::function<void()> onClick, onMouseEnter, onMouseLeave;
  LPCSTR cursor = IDC_ARROW;

 private:
  UINT TextFlags() const;
  void DrawCaption(HDC dc, const std::string& text, RECT& rect, UINT flags) const;
  void Invalidate();

  const char* name_;
  LabelStyle style_;
  TLabelHost* host_ = nullptr;
  int id_ = 0;
  std::string caption_;
  RECT bounds_{0, 0, 0, 0};
  bool visible_ = true;
  HFONT font_ = nullptr;
  int charHeight_ = 11;
  bool symbolFont_ = false;
};

// Paints the labels of a host, in creation order, that intersect `area`.
void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area);
// The topmost visible label at `point` that takes the pointer, or null.
TLabel* PointerLabelAt(const std::vector<TLabel*>& labels, POINT point);

}  // namespace qv
