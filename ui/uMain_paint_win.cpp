// The chooser window's painting: the background gradient (FormPaint), then every control
// in creation order (labels, panels with what they hold, the check box and the button).
#include "platform/Gdi_win.h"
#include "platform/WindowsVersion.h"
#include "ui/Contrast_win.h"
#include "ui/TitleBar_win.h"
#include "ui/uMain_win.h"

namespace qv {
// Every row from 0 to the height inclusive in its colour. The colour changes in steps (a few
// dozen over the height): one fill per run of equal rows, across the area to paint.
void TfMain::FormPaint(HDC dc, const RECT& area) {
  RECT client;
  GetClientRect(Window(), &client);
  const int height = client.bottom;
  if (height <= 0) return;
  const Palette& palette = CurrentPalette();
  if (!palette.gradient) {
    // High contrast: the system's colours only, every text drawn on the window colour.
    RECT fill = area;
    BrushHandle background(CreateSolidBrush(ToColorRef(palette.backgroundTop)));
    FillRect(dc, &fill, background.Get());
    return;
  }
  const int top = std::max(0, static_cast<int>(area.top)), bottom = std::min(height + 1, static_cast<int>(area.bottom));
  for (int row = top; row < bottom;) {
    const Rgb colour = GradientRowColour(palette, row, height);
    int end = row + 1;
    while (end < bottom && GradientRowColour(palette, end, height) == colour) ++end;
    const RECT band{area.left, row, area.right, end};
    BrushHandle brush(CreateSolidBrush(ToColorRef(colour)));
    FillRect(dc, &band, brush.Get());
    row = end;
  }
}

void TfMain::PaintContent(HDC dc, const RECT& area) {
  FormPaint(dc, area);
  PaintLabels(dc, {&lName, &lSite, &lBy, &lTags, &lTranslateTo, &lUnstarted, &lSize}, area);
  // Focus rectangles show as the system's keyboard cues say; the panels' outline is their
  // own mark and shows always.
  const bool hasFocus = GetFocus() == Window() && ShowsFocusCues();
  const TButton* focusedButton = hasFocus ? FocusedButton() : nullptr;
  pPlay.Paint(dc, area, focusedButton);
  pDownload.Paint(dc, area, focusedButton);
  for (const TButton* button : {&cbRemember, &bCancel}) {
    RECT overlap;
    if (IntersectRect(&overlap, &button->Bounds(), &area)) button->Paint(dc, button == focusedButton);
  }
  if (hasFocus && focused_ == ChooserControl::lTranslateTo && lTranslateTo.Visible()) {
    RECT outline = lTranslateTo.Bounds();
    InflateRect(&outline, 1, 1);
    SetTextColor(dc, ToColorRef(CurrentPalette().text));
    SetBkColor(dc, ToColorRef(CurrentPalette().backgroundBottom));
    DrawFocusRect(dc, &outline);
  }
}

void TfMain::ReadContrast() {
  if (!RefreshPalette()) return;
  ApplyTitleBarMode();
}

// A dark title bar goes with the dark palette. The request is made only for a dark palette,
// or to undo one: a light window at start loads nothing more.
void TfMain::ApplyTitleBarMode() {
  const bool dark = CurrentPalette().mode == ColourMode::Dark;
  if (!dark && !darkTitleBar_) return;
  const int attribute = DarkTitleBarAttribute(CurrentWindowsVersion());
  if (attribute == 0) return;
  TitleBarSeam::Get().SetDarkTitleBar(Window(), attribute, dark);
  darkTitleBar_ = dark;
}

bool TfMain::ShowsFocusCues() const { return !hideFocus_; }

// The keyboard is in use: focus rectangles show from now on, as in dialogs.
void TfMain::ShowFocusCues() {
  if (hideFocus_) SendMessageA(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// The window's keyboard-cue state. Hiding counts only while the system's setting does not
// show the cues always (SPI_GETKEYBOARDCUES).
void TfMain::UpdateFocusCues(WORD action, WORD flags) {
  if ((flags & UISF_HIDEFOCUS) == 0) return;
  BOOL always = FALSE;
  SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &always, 0);
  const bool hide = (action == UIS_SET || action == UIS_INITIALIZE) && !always;
  if (hide == hideFocus_) return;
  hideFocus_ = hide;
  InvalidateAll();
}

void TfMain::PaintWindow() {
  PaintDC paint(Window());
  BufferedPaint buffer(paint.Get(), paint.Dirty());
  PaintContent(buffer.Get(), paint.Dirty());
}

}  // namespace qv
