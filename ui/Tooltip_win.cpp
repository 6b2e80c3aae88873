#include "ui/Tooltip_win.h"

#include <algorithm>

#include "platform/AnsiText_win.h"

namespace qv {
namespace {

constexpr char kTipClass[] = "QuorvaneTip";
constexpr int kPadding = 4;

}  // namespace

TTooltip::~TTooltip() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT CALLBACK TTooltip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent while CreateWindowExA runs, before Show stores the pointer; those take
  // the default handling.
  auto* self = reinterpret_cast<TTooltip*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (self != nullptr) {
        self->Paint();
        return 0;
      }
      break;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the pointer goes through to what lies below
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void TTooltip::Show(HWND owner, const std::string& text, POINT at) {
  if (window_ == nullptr) {
    static const ATOM windowClass = [] {
      WNDCLASSA info{};
      info.style = CS_SAVEBITS | CS_DROPSHADOW;
      info.lpfnWndProc = WindowProc;
      info.hInstance = GetModuleHandleA(nullptr);
      info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      info.lpszClassName = kTipClass;
      return RegisterClassA(&info);
    }();
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, MAKEINTATOM(windowClass), "",
                              WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) return;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      font_.Reset(CreateFontIndirectA(&metrics.lfStatusFont));
  }
  text_ = text;
  SetWindowTextA(window_, text_.c_str());  // what readers and tests read of the tip
  // The size of the text, then the frame around it.
  RECT size{0, 0, 0, 0};
  {
    const HDC dc = GetDC(window_);
    const HGDIOBJ previous = SelectObject(dc, font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, AnsiToWide(text_).c_str(), -1, &size, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
  }
  RECT frame{0, 0, size.right + 2 * kPadding, size.bottom + 2 * kPadding};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Kept on the monitor's work area.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  int left = std::min(static_cast<int>(at.x), static_cast<int>(work.right) - width);
  int top = std::min(static_cast<int>(at.y), static_cast<int>(work.bottom) - height);
  left = std::max(left, static_cast<int>(work.left));
  top = std::max(top, static_cast<int>(work.top));
  SetWindowPos(window_, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(window_, nullptr, TRUE);
}

void TTooltip::Hide() {
  if (window_ != nullptr && IsWindowVisible(window_)) ShowWindow(window_, SW_HIDE);
}

void TTooltip::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
  const HGDIOBJ previous = SelectObject(dc, font_ ? font_.Get() : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  InflateRect(&client, -kPadding, -kPadding);
  DrawTextW(dc, AnsiToWide(text_).c_str(), -1, &client, DT_NOPREFIX | DT_LEFT | DT_TOP);
  SelectObject(dc, previous);
  EndPaint(window_, &paint);
}

}  // namespace qv
