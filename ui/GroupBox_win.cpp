#include "ui/GroupBox_win.h"

#include <string>

#include "platform/Gdi_win.h"
#include "platform/Window_win.h"
#include "ui/Contrast_win.h"

namespace qv {
namespace {

constexpr char kSystemProcedure[] = "QvGroupBoxProcedure";

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The frame in the palette's line colour, broken at the top for the caption, which sits a
// character's width in from the left, on the background the parent gives.
void Paint(HWND groupBox, HDC dc) {
  RECT client;
  GetClientRect(groupBox, &client);
  const Palette& palette = CurrentPalette();
  const auto background = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(groupBox), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(groupBox)));
  FillRect(dc, &client, background != nullptr ? background : GetSysColorBrush(COLOR_BTNFACE));
  SelectedObject font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(groupBox, WM_GETFONT, 0, 0)));
  const std::wstring caption = TextOf(groupBox);
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc, caption.empty() ? L" " : caption.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int top = (extent.bottom - extent.top) / 2;
  {
    PenHandle line(CreatePen(PS_SOLID, 1, ToColorRef(palette.panelFrame)));
    SelectedObject pen(dc, line.Get());
    SelectedObject brush(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, client.left, client.top + top, client.right, client.bottom);
  }
  if (caption.empty()) return;
  const int indent = metrics.tmAveCharWidth;
  RECT text{client.left + indent, client.top, client.left + indent + (extent.right - extent.left) + 2 * 2,
            client.top + (extent.bottom - extent.top)};
  if (background != nullptr) FillRect(dc, &text, background);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(palette.text));
  // Access keys underlined as the keyboard cues say.
  const bool hideKeys = (SendMessageW(groupBox, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
  InflateRect(&text, -2, 0);
  DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_LEFT | DT_TOP | (hideKeys ? DT_HIDEPREFIX : 0));
}

LRESULT CALLBACK GroupBoxProcedure(HWND groupBox, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto system = reinterpret_cast<WNDPROC>(GetPropA(groupBox, kSystemProcedure));
  if (system == nullptr) return DefWindowProcW(groupBox, message, wParam, lParam);
  const bool own = CurrentPalette().mode == ColourMode::Dark;
  switch (message) {
    case WM_PAINT:
      if (!own) break;
      return GuardWindowMessage(groupBox, message, 0, [&] {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(groupBox, &paint);
        Paint(groupBox, dc);
        EndPaint(groupBox, &paint);
        return LRESULT{0};
      });
    case WM_PRINTCLIENT:
      if (!own) break;
      return GuardWindowMessage(groupBox, message, 0, [&] {
        Paint(groupBox, reinterpret_cast<HDC>(wParam));
        return LRESULT{0};
      });
    case WM_UPDATEUISTATE:
      // The keyboard cues changed: the caption's access key shows or goes.
      if (own) InvalidateRect(groupBox, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(groupBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
      RemovePropA(groupBox, kSystemProcedure);
      break;
  }
  return CallWindowProcW(system, groupBox, message, wParam, lParam);
}

}  // namespace

void PaintGroupBoxInPalette(HWND groupBox) {
  if (groupBox == nullptr || GetPropA(groupBox, kSystemProcedure) != nullptr) return;
  const LONG_PTR system = GetWindowLongPtrW(groupBox, GWLP_WNDPROC);
  SetPropA(groupBox, kSystemProcedure, reinterpret_cast<HANDLE>(system));
  SetWindowLongPtrW(groupBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupBoxProcedure));
}

}  // namespace qv
