/*
 * Ties a C++ object to a window for as long as the window lives. CreateHandle passes the object to
 * CreateWindowExA; WindowProc picks it up at WM_NCCREATE, stores it in the window's user data, and
 * from then on hands messages to the virtual HandleMessage under GuardWindowMessage. WM_NCDESTROY,
 * or the destructor if it comes first, cuts the link. The DPI helpers at the end use newer user32
 * functions where they exist and older calls otherwise.
 */
#include "platform/WindowBase_win.h"

#include <set>
#include <string>

#include "platform/Exception.h"
#include "platform/SystemFunction_win.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

// The name alone is the key: a later call with the same name but another style or cursor leaves
// the class as first registered.
void RegisterOnce(const char* name, UINT style, LPCSTR cursor, WNDPROC procedure) {
  static std::set<std::string> registered;
  if (!registered.insert(name).second) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, cursor);
  windowClass.lpszClassName = name;
  if (RegisterClassExA(&windowClass) == 0) {
    // Forgotten again, so that the next window of this class retries the registration.
    registered.erase(name);
    throw EOSError(GetLastError(), std::string("Cannot register window class ") + name);
  }
}

// Functions of newer Windows versions, looked up at run time; null where user32 has none.
// user32 itself may not be loaded yet: the program binds it at its first call.
template <class Function>
Function User32Function(const char* name) {
  const HMODULE user32 = LoadSystemLibrary("user32.dll");  // stays loaded for the process
  return user32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

TWindowBase::~TWindowBase() {
  if (handle_ != nullptr && IsWindow(handle_)) {
    // The derived object is gone already: the last messages go to DefWindowProc.
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    // DestroyWindow works only on the thread that created the window, so the object has to be
    // destroyed on that thread.
    DestroyWindow(handle_);
  }
}

// Takes the user data of whatever window it is given for an object pointer, so it must be asked
// only about windows whose user data is null or was set by WindowProc.
TWindowBase* TWindowBase::FromHandle(HWND window) {
  return window != nullptr ? reinterpret_cast<TWindowBase*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

void TWindowBase::CreateHandle(const ClassInfo& windowClass, DWORD exStyle, DWORD style, const char* text,
                               const RECT& bounds, HWND parent, int id) {
  UseVisualStyles();
  RegisterOnce(windowClass.name, windowClass.style, windowClass.cursor, WindowProc);
  // The result only tells success from failure: handle_ is set at WM_NCCREATE, so HandleMessage
  // can already use Handle() for messages that arrive during this call. Bounds are edges, turned
  // into a size here: left 10 and right 110 give a width of 100.
  const HWND created = CreateWindowExA(exStyle, windowClass.name, text, style, bounds.left, bounds.top,
                                       bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), this);
  if (created == nullptr) throw EOSError(GetLastError(), std::string("Cannot create window ") + windowClass.name);
}

LRESULT TWindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(message, wParam, lParam);
}

LRESULT TWindowBase::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWindowBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TWindowBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  TWindowBase* self = FromHandle(window);
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, and others after the
  // destructor has cut the link.
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // The fallback 0 at WM_NCCREATE refuses the window, so an exception there makes CreateHandle
  // throw; at WM_CREATE it lets the creation go on.
  const LRESULT result = GuardWindowMessage(window, message, 0, [&] { return self->HandleMessage(message, wParam, lParam); });
  // The last message of a window. The link is cut only after the handler has run, so the handler
  // still has a valid handle; it must not delete the object, which is written to below.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return result;
}

int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    // 0 means the handle was not a valid window; the screen's value is used then.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int SystemMetricForDpi(int index, int dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(index, static_cast<UINT>(dpi));
  // Here `dpi` has no effect: the metric comes back at the DPI the system itself reports.
  return GetSystemMetrics(index);
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, int dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  // The client area sits at the origin and the frame grows outwards, to negative left and top: 200
  // by 100 with 8 at the sides and bottom and 31 on top becomes -8, -31, 208, 108, so 216 by 139.
  // FALSE leaves no room for a menu bar.
  RECT rect{0, 0, client.cx, client.cy};
  if (adjustForDpi != nullptr)
    adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi));
  else
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace qv
