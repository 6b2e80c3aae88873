// The chooser window's painting: the background gradient (FormPaint), then every control
// in creation order (labels, panels with what they hold, the check box and the button).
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
  const bool hasFocus = GetFocus() == Window();
  const TButton* focusedButton = hasFocus ? FocusedButton() : nullptr;
  pPlay.Paint(dc, area, focusedButton);
  pDownload.Paint(dc, area, focusedButton);
  for (const TButton* button : {&cbRemember, &bCancel}) {
    RECT overlap;
    if (IntersectRect(&overlap, &button->Bounds(), &area)) button->Paint(dc, button == focusedButton);
  }
}

void TfMain::PaintWindow() {
  PaintDC paint(Window());
  BufferedPaint buffer(paint.Get(), paint.Dirty());
  PaintContent(buffer.Get(), paint.Dirty());
}

}  // namespace qv
