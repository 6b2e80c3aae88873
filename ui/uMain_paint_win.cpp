// The chooser window's painting: the background gradient (FormPaint), the labels on it, and
// the backgrounds that the check box and buttons show through.
#include "platform/Gdi_win.h"
#include "ui/uMain_win.h"

namespace qv {

void TfMain::FormPaint(HDC dc, const RECT& area) {
  RECT client;
  GetClientRect(Window(), &client);
  const int width = client.right, height = client.bottom;
  if (height <= 0) return;
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
  // Every row from 0 to the height inclusive, each a one-pixel line across the client area.
  for (int row = std::max(0, static_cast<int>(area.top)); row <= height && row < area.bottom; ++row) {
    const Rgb colour = GradientRowColour(row, height);
    SetDCBrushColor(dc, RGB(colour.red, colour.green, colour.blue));
    PatBlt(dc, 0, row, width, 1, PATCOPY);
  }
  SelectObject(dc, previous);
}

void TfMain::PaintContent(HDC dc, const RECT& area) {
  FormPaint(dc, area);
  PaintLabels(dc, {&lName, &lSite, &lBy, &lTags, &lTranslateTo}, area);
}

void TfMain::PaintWindow() {
  PaintDC paint(Window());
  BufferedPaint buffer(paint.Get(), paint.Dirty());
  PaintContent(buffer.Get(), paint.Dirty());
}

void TfMain::RebuildBackgroundBrush() {
  RECT client;
  GetClientRect(Window(), &client);
  const int height = std::max(1, static_cast<int>(client.bottom));
  WindowDC screen(Window());
  MemoryDC memory(screen.Get());
  BitmapHandle pattern(CreateCompatibleBitmap(screen.Get(), 8, height));
  {
    SelectedObject select(memory.Get(), pattern.Get());
    const RECT strip{0, 0, 8, height};
    FormPaint(memory.Get(), strip);
  }
  backgroundBrush_.Reset(CreatePatternBrush(pattern.Get()));
  backgroundHeight_ = client.bottom;
}

// The gradient as a brush aligned to the control, so that its background continues the
// window's.
HBRUSH TfMain::BackgroundBrushFor(HDC dc, HWND control) {
  RECT client;
  GetClientRect(Window(), &client);
  if (!backgroundBrush_ || backgroundHeight_ != client.bottom) RebuildBackgroundBrush();
  POINT origin{0, 0};
  MapWindowPoints(control, Window(), &origin, 1);
  SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return backgroundBrush_.Get();
}

// bSelectApp without its symbol font: the button draws itself, then the triangle on top.
LRESULT TfMain::CustomDrawSelectApp(NMCUSTOMDRAW& draw) {
  if (!selectAppGlyphDrawn_) return CDRF_DODEFAULT;
  if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
  if (draw.dwDrawStage == CDDS_POSTPAINT) {
    RECT box = draw.rc;
    if (draw.uItemState & CDIS_SELECTED) OffsetRect(&box, 1, 1);
    const bool enabled = IsWindowEnabled(bSelectApp);
    DrawGlyph(draw.hdc, Glyph::DownTriangle, box, ScaleToDpi(13, dpi_),
              GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  return CDRF_DODEFAULT;
}

}  // namespace qv
