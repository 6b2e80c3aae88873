/*
 * Draws push buttons and check boxes into a device context and keeps the state their look depends
 * on. The setters store a value and invalidate the control; Paint then selects font and text
 * colour and hands over to PaintPush or PaintCheckBox. Both try the palette's flat look first,
 * then the visual style, then the classic system frame. One theme handle serves all buttons, so
 * ThemeChanged drops it for all of them at once.
 */
#include "ui/Button_win.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include "platform/AnsiText_win.h"
#include "platform/Font_win.h"
#include "platform/Gdi_win.h"
#include "platform/SystemFunction_win.h"
#include "ui/Contrast_win.h"
#include "ui/FormLayout.h"

namespace qv {
namespace {

// The "BUTTON" class's visual style, opened on the first paint (uxtheme.dll loads then, not
// at start) for the DPI the buttons are drawn at, where the system can (Windows 10 1703 and
// later); null where the system draws classic controls, while high contrast is on, and while
// the palette draws flat buttons of its own (dark).
class ButtonTheme {
 public:
  ~ButtonTheme() { Close(); }
  HTHEME Get(int dpi) {
    if (HighContrast() || CurrentPalette().flatButtons) return nullptr;
    // A handle opened for another DPI would draw parts of the wrong size, so it is closed and
    // opened again below.
    if (opened_ && dpi != dpi_) Close();
    if (!opened_) {
      // Set before the attempt, so that a failed open is remembered as null and not tried again on
      // each paint until Close resets it.
      opened_ = true;
      dpi_ = dpi;
      try {
        // Resolving OpenThemeData loads uxtheme.dll from the system folder.
        auto* open = SystemFunction<decltype(OpenThemeData)>("uxtheme.dll", "OpenThemeData");
        using OpenForDpi = HTHEME WINAPI(HWND, LPCWSTR, UINT);
        // GetModuleHandleA only finds a module that is already loaded, so this must come after the
        // lookup of OpenThemeData. The result is null on systems without the function, and the
        // plain open is used instead.
        auto* openForDpi = reinterpret_cast<OpenForDpi*>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("uxtheme.dll"), "OpenThemeDataForDpi")));
        theme_ = openForDpi != nullptr ? openForDpi(nullptr, L"BUTTON", static_cast<UINT>(dpi))
                                       : open(nullptr, L"BUTTON");
      } catch (const std::exception&) {
        theme_ = nullptr;
      }
    }
    return theme_;
  }
  void Close() {
    if (theme_ != nullptr) SystemFunction<decltype(CloseThemeData)>("uxtheme.dll", "CloseThemeData")(theme_);
    theme_ = nullptr;
    opened_ = false;
  }

 private:
  HTHEME theme_ = nullptr;
  bool opened_ = false;
  int dpi_ = 0;
};

ButtonTheme& Theme() {
  static ButtonTheme theme;
  return theme;
}

void DrawThemed(HTHEME theme, HDC dc, int part, int state, const RECT& rect) {
  // Looked up once, on the first themed paint, and kept for later ones. Callers come here only
  // with a theme that is not null.
  static auto* draw = SystemFunction<decltype(DrawThemeBackground)>("uxtheme.dll", "DrawThemeBackground");
  draw(theme, dc, part, state, &rect, nullptr);
}

int PushState(bool pushed, bool hot) { return pushed ? PBS_PRESSED : hot ? PBS_HOT : PBS_NORMAL; }

// Adds the pointer state to the first state of the checked or unchecked group: checked and hot
// gives CBS_CHECKEDNORMAL + 1, which is CBS_CHECKEDHOT. Pushed wins over hot.
int CheckState(bool checked, bool pushed, bool hot) {
  const int base = checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL;
  return base + (pushed ? 2 : hot ? 1 : 0);  // normal, hot, pressed follow each other
}

// A flat face with a one-pixel edge, in the palette's colours.
void DrawFlat(HDC dc, const RECT& rect, COLORREF face, COLORREF edge) {
  BrushHandle fill(CreateSolidBrush(face));
  PenHandle line(CreatePen(PS_SOLID, 1, edge));
  // Declared after the brush and the pen, so these selections end first when the function returns;
  // GDI objects must not be deleted while selected into a device context.
  SelectedObject selectBrush(dc, fill.Get());
  SelectedObject selectPen(dc, line.Get());
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

COLORREF FaceColour(const Palette& palette, bool pushed, bool hot) {
  return ToColorRef(pushed ? palette.buttonPushed : hot ? palette.buttonHot : palette.buttonFace);
}

void DrawCaptionText(HDC dc, const std::string& caption, RECT rect, UINT flags) {
  DrawTextW(dc, AnsiToWide(caption).c_str(), -1, &rect, flags);
}

}  // namespace

// Only drops the shared handle. It invalidates no button, so the new style shows at the next
// repaint.
void TButton::ThemeChanged() { Theme().Close(); }

void TButton::Create(TControlHost& host, const std::string& caption, int id) {
  caption_ = caption;
  Attach(host, id);
}

void TButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  // The font was chosen for the old text and may lack characters of the new one, so CaptionFont
  // has to ask again.
  captionFont_ = nullptr;
  Invalidate();
}

void TButton::SetFont(HFONT font, int dpi) {
  font_ = font;
  captionFont_ = nullptr;
  dpi_ = dpi;
  Invalidate();
}

void TButton::SetGlyph(Glyph glyph, int charHeight) {
  glyph_ = glyph;
  glyphHeight_ = charHeight;
  Invalidate();
}

void TButton::SetChecked(bool checked) {
  // An unchanged value returns early, which spares a needless repaint; SetPushed and SetHot do the
  // same.
  if (checked == checked_) return;
  checked_ = checked;
  Invalidate();
}

void TButton::SetPushed(bool pushed) {
  if (pushed == pushed_) return;
  pushed_ = pushed;
  Invalidate();
}

void TButton::SetHot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  Invalidate();
}

void TButton::Click() {
  // Toggled before the handler runs, so onClick already sees the new state in Checked().
  if (kind_ == ButtonKind::CheckBox) SetChecked(!checked_);
  if (onClick) onClick();
}

// Asks FontForText only when the cached answer was cleared by SetCaption or SetFont. Painting and
// measuring both go through here, so the measured extent matches the drawn text.
HFONT TButton::CaptionFont(HDC dc) const {
  if (glyph_ != Glyph::None) return font_;
  if (captionFont_ == nullptr) captionFont_ = FontForText(dc, font_, AnsiToWide(caption_));
  return captionFont_;
}

void TButton::Paint(HDC dc, bool focused) const {
  SelectedObject select(dc, CaptionFont(dc));
  SetBkMode(dc, TRANSPARENT);
  // A check box's caption lies on the window's background.
  const Palette& palette = CurrentPalette();
  SetTextColor(dc, ToColorRef(kind_ == ButtonKind::CheckBox ? palette.checkText : palette.buttonText));
  if (kind_ == ButtonKind::Push)
    PaintPush(dc, focused);
  else
    PaintCheckBox(dc, focused);
}

void TButton::PaintPush(HDC dc, bool focused) const {
  RECT face = Bounds();
  const Palette& palette = CurrentPalette();
  if (palette.flatButtons) {
    DrawFlat(dc, face, FaceColour(palette, pushed_, hot_), ToColorRef(palette.buttonBorder));
    // Moves the caption or glyph one pixel right and down with the press. The themed branch leaves
    // it in place and shows the press by the part's state alone.
    if (pushed_) OffsetRect(&face, 1, 1);
  } else if (const HTHEME theme = Theme().Get(dpi_)) {
    DrawThemed(theme, dc, BP_PUSHBUTTON, PushState(pushed_, hot_), face);
  } else {
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed_ ? DFCS_PUSHED : 0));
    if (pushed_) OffsetRect(&face, 1, 1);
  }
  if (glyph_ != Glyph::None)
    DrawGlyph(dc, glyph_, face, glyphHeight_, ToColorRef(palette.buttonGlyph));
  else
    DrawCaptionText(dc, caption_, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (focused) {
    // Taken from Bounds() again because face may have been shifted by the press; the focus outline
    // stays where it is.
    RECT outline = Bounds();
    InflateRect(&outline, -ScaleToDpi(3, dpi_), -ScaleToDpi(3, dpi_));
    DrawFocusRect(dc, &outline);
  }
}

int TButton::CheckBoxSize() const {
  // The box is 13 units scaled to the DPI but never taller than the control: at 96 DPI a control
  // 10 pixels high gets a box of 10.
  return std::min<int>(Bounds().bottom - Bounds().top, ScaleToDpi(13, dpi_));
}

// The caption's room beside the box.
RECT TButton::CheckBoxTextRect() const {
  const RECT& bounds = Bounds();
  const int box = CheckBoxSize();
  // The gap is a third of the box: a 13-pixel box puts the text 13 + 4 = 17 pixels from the left
  // edge.
  return {bounds.left + box + box / 3, bounds.top, bounds.right, bounds.bottom};
}

// Measures the text without drawing it, then places it as Paint does: centred in a push button, at
// the left of the text room in a check box. In a button 100 pixels wide, text of 60 starts at 20,
// while text of 120 starts at -10 and reaches past both edges.
RECT TButton::CaptionExtent(HDC dc) const {
  if (glyph_ != Glyph::None || caption_.empty()) return {};
  SelectedObject select(dc, CaptionFont(dc));
  const RECT room = kind_ == ButtonKind::Push ? Bounds() : CheckBoxTextRect();
  RECT measured = room;
  DrawTextW(dc, AnsiToWide(caption_).c_str(), -1, &measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
  const int width = measured.right - measured.left, height = measured.bottom - measured.top;
  const int top = room.top + (room.bottom - room.top - height) / 2;
  const int left = kind_ == ButtonKind::Push ? room.left + (room.right - room.left - width) / 2 : room.left;
  return {left, top, left + width, top + height};
}

void TButton::PaintCheckBox(HDC dc, bool focused) const {
  const RECT& bounds = Bounds();
  const int height = bounds.bottom - bounds.top;
  const int box = CheckBoxSize();
  RECT square{bounds.left, bounds.top + (height - box) / 2, 0, 0};
  square.right = square.left + box;
  square.bottom = square.top + box;
  const Palette& palette = CurrentPalette();
  if (palette.flatButtons) {
    DrawFlat(dc, square, FaceColour(palette, pushed_, hot_), ToColorRef(palette.checkBox));
    if (checked_) {
      // A tick across the box.
      PenHandle tick(CreatePen(PS_SOLID, std::max(2, box / 6), ToColorRef(palette.checkMark)));
      SelectedObject select(dc, tick.Get());
      // For a 13-pixel box at 0,0 the tick runs from (3,6) down to (5,8) and up to (10,3), with a
      // pen 2 pixels wide.
      const POINT points[] = {{square.left + box / 4, square.top + box / 2},
                              {square.left + box * 5 / 12, square.top + box * 3 / 4 - 1},
                              {square.right - box / 4, square.top + box / 4}};
      Polyline(dc, points, 3);
    }
  } else if (const HTHEME theme = Theme().Get(dpi_))
    DrawThemed(theme, dc, BP_CHECKBOX, CheckState(checked_, pushed_, hot_), square);
  else
    DrawFrameControl(dc, &square, DFC_BUTTON, DFCS_BUTTONCHECK | (checked_ ? DFCS_CHECKED : 0) | (pushed_ ? DFCS_PUSHED : 0));
  const RECT text = CheckBoxTextRect();
  DrawCaptionText(dc, caption_, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (focused) {
    RECT measured = text;
    DrawTextW(dc, AnsiToWide(caption_).c_str(), -1, &measured, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    const int lineHeight = measured.bottom - measured.top;
    // One pixel around the text line, but cut at the control's right edge when the caption is
    // wider than its room. With a height of 17 and a line of 13, it runs from 1 to 16 below the
    // top.
    RECT outline{text.left - 1, bounds.top + (height - lineHeight) / 2 - 1, std::min(measured.right + 1, text.right), 0};
    outline.bottom = outline.top + lineHeight + 2;
    DrawFocusRect(dc, &outline);
  }
}

}  // namespace qv
