// The chooser window's painting: the background gradient (FormPaint), then every control
// in creation order (labels, panels with what they hold, the check box and the button).
#include "platform/Gdi_win.h"
#include "platform/WindowsVersion.h"
#include "ui/Contrast_win.h"
#include "ui/TitleBar_win.h"
#include "ui/uMain_win.h"

namespace qv {
namespace {

// One pixel wide, a row per line from 0 to `height` inclusive.
BitmapHandle GradientColumn(HDC dc, const Palette& palette, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = -(height + 1);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  BitmapHandle column(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!column || bits == nullptr) return {};
  auto* pixels = static_cast<RGBQUAD*>(bits);
  for (int row = 0; row <= height; ++row) {
    const Rgb colour = GradientRowColour(palette, row, height);
    pixels[row] = {static_cast<BYTE>(colour.blue), static_cast<BYTE>(colour.green), static_cast<BYTE>(colour.red), 0};
  }
  return column;
}

}  // namespace

// Every row from 0 to the height inclusive, each a one-pixel line across the client area:
// a column of the rows' colours, made once per height and stretched across.
void TfMain::FormPaint(HDC dc, const RECT& area) {
  RECT client;
  GetClientRect(Window(), &client);
  const int width = client.right, height = client.bottom;
  if (height <= 0) return;
  const Palette& palette = CurrentPalette();
  if (!palette.gradient) {
    // High contrast: the system's colours only, every text drawn on the window colour.
    RECT fill = area;
    BrushHandle background(CreateSolidBrush(ToColorRef(palette.backgroundTop)));
    FillRect(dc, &fill, background.Get());
    return;
  }
  if (!gradient_ || gradientHeight_ != height) {
    gradient_ = GradientColumn(dc, palette, height);
    gradientHeight_ = height;
  }
  const int top = std::max(0, static_cast<int>(area.top)), bottom = std::min(height + 1, static_cast<int>(area.bottom));
  if (bottom <= top || !gradient_) return;
  MemoryDC column(dc);
  SelectedObject select(column.Get(), gradient_.Get());
  StretchBlt(dc, 0, top, width, bottom - top, column.Get(), 0, top, 1, bottom - top, SRCCOPY);
}

void TfMain::PaintContent(HDC dc, const RECT& area) {
  FormPaint(dc, area);
  PaintLabels(dc, {&lName, &lSite, &lBy, &lTags, &lTranslateTo}, area);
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
  gradient_.Reset();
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
