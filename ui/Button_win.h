// Push buttons and check boxes drawn by the window they sit on, in the system's visual style
// where there is one. The window routes the pointer and the keys to them.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Glyphs_win.h"
#include "ui/DrawnControl_win.h"

namespace qv {

enum class ButtonKind { Push, CheckBox };

class TButton : public TDrawnControl {
 public:
  TButton(const char* name, ButtonKind kind) : TDrawnControl(name), kind_(kind) {}

  void Create(TControlHost& host, const std::string& caption, int id);
  ButtonKind Kind() const { return kind_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The caption's font (owned by the host), and the DPI the button is drawn at.
  void SetFont(HFONT font, int dpi);
  // A shape drawn over the face instead of the caption (when its symbol font is missing).
  void SetGlyph(Glyph glyph, int charHeight);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // Pushed: drawn pressed, between a press and its release over the button.
  bool Pushed() const { return pushed_; }
  void SetPushed(bool pushed);
  // Hot: the pointer is over it.
  void SetHot(bool hot);

  // A click: a check box toggles, then onClick runs.
  void Click();
  std::function<void()> onClick;

  void Paint(HDC dc, bool focused) const;
  // Where the caption's text is drawn, as wide as the text is, even where the button cuts
  // it off: empty for a glyph.
  RECT CaptionExtent(HDC dc) const;

  // The visual style has changed: the next paint opens it again.
  static void ThemeChanged();

 private:
  void PaintPush(HDC dc, bool focused) const;
  void PaintCheckBox(HDC dc, bool focused) const;
  int CheckBoxSize() const;
  // The font the caption is measured and drawn in: the button's own, or the one that can
  // draw it (FontForText), asked again only after the caption or the font has changed.
  HFONT CaptionFont(HDC dc) const;
  RECT CheckBoxTextRect() const;

  ButtonKind kind_;
  std::string caption_;
  HFONT font_ = nullptr;
  mutable HFONT captionFont_ = nullptr;  // null: not asked since the last change
  int dpi_ = 96;
  Glyph glyph_ = Glyph::None;
  int glyphHeight_ = 13;
  bool checked_ = false;
  bool pushed_ = false;
  bool hot_ = false;
};

}  // namespace qv
