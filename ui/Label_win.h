// Labels: child windows that draw no background of their own. A label's host (the window or
// panel it sits on) paints its background and all of its labels in creation order; each
// label window shows its part of that picture, so labels are transparent and overlap as
// drawn. A label's window text is its caption, so other programs can read it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/WindowBase_win.h"
#include "ui/FormLayout.h"
#include "ui/Glyphs_win.h"

namespace qv {

class TLabel;

// The window or panel that labels sit on.
class TLabelHost {
 public:
  virtual ~TLabelHost() = default;
  // Paints the host's background and its visible labels in `area` of its client area.
  virtual void PaintContent(HDC dc, const RECT& area) = 0;
  // A label's caption has changed: auto-sized labels need placing again.
  virtual void LabelChanged(TLabel& label) = 0;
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

class TLabel : public TWindowBase {
 public:
  TLabel(const char* name, LabelStyle style) : name_(name), style_(style) {}

  void Create(TLabelHost& host, HWND parent, const std::string& caption, const RECT& bounds, int id);
  const char* Name() const { return name_; }
  const LabelStyle& Style() const { return style_; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Visible() const;
  void SetVisible(bool visible);
  // The font used for the caption (owned by the host); `symbolFont` tells that it is the
  // glyph's own symbol font, so that the caption is drawn and not the shape.
  void SetFont(HFONT font, int charHeight, bool symbolFont = false);
  HFONT Font() const { return font_; }

  // The size of the caption in the label's font.
  Extent MeasureCaption(HDC dc) const;
  void DrawCaption(HDC dc, const std::string& text, RECT& rect, UINT flags) const;
  // Draws the caption in the host's coordinates, where the label lies.
  void Draw(HDC dc) const;
  RECT BoundsInHost() const;

  // Pointer events; a label without any lets the pointer through to what lies below.
  std::function<void()> onClick, onMouseEnter, onMouseLeave;
  LPCSTR cursor = IDC_ARROW;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool TakesPointer() const { return onClick || onMouseEnter || onMouseLeave; }
  UINT TextFlags() const;
  void Paint();
  void TrackLeave();
  void InvalidateInHost();

  const char* name_;
  LabelStyle style_;
  TLabelHost* host_ = nullptr;
  HFONT font_ = nullptr;
  int charHeight_ = 11;
  bool symbolFont_ = false;
  bool hovering_ = false;
  bool pressed_ = false;
};

// Paints the labels of a host, in creation order, that intersect `area`.
void PaintLabels(HDC dc, const std::vector<TLabel*>& labels, const RECT& area);

}  // namespace qv
