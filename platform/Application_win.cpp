#include "platform/Exception.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"
#include "platform/WindowBase_win.h"

namespace qv {
namespace {

constexpr char kApplicationClass[] = "QuorvaneApplication";
constexpr char kControlNameProperty[] = "QvControlName";

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

}  // namespace

TApplication& TApplication::Instance() {
  static TApplication application;
  return application;
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  if (handle_ != nullptr) SetWindowTextA(handle_, title_.c_str());
}

std::string TApplication::ExeName() const {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit fills the buffer and returns its full size, so the buffer doubles
    // (260, 520, ...) until the result is shorter. A failed call returns 0, which ends the loop
    // with an empty string.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

HWND TApplication::Handle() {
  if (handle_ != nullptr) return handle_;
  // The centre of the screen matters only for creation; a window that exists is returned above
  // without being moved.
  return Handle({GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2});
}

HWND TApplication::Handle(POINT centre) {
  if (handle_ != nullptr) {
    SetWindowPos(handle_, nullptr, centre.x, centre.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return handle_;
  }
  UseVisualStyles();
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kApplicationClass;
  RegisterClassExA(&windowClass);
  // No size: it shows nothing but its task-bar button.
  handle_ = CreateWindowExA(0, kApplicationClass, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, centre.x, centre.y,
                            0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (handle_ == nullptr) throw EOSError(GetLastError(), "Cannot create the application window");
  ShowWindow(handle_, SW_SHOWNOACTIVATE);
  return handle_;
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardCallback(0, [&] { return Instance().HandleWindowMessage(window, message, wParam, lParam); });
}

LRESULT TApplication::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Arrives while CreateWindowExA is still running: handle_ is not set yet, so the `window`
    // parameter must be used.
    case WM_NCCREATE:
      // The icons before the system makes the window's frame: set later, they would be
      // handed to the window system a second time.
      icons_.Apply(window, WindowDpi(window));
      // DefWindowProcA has to answer this message: a result of 0 would make CreateWindowExA fail.
      break;
    case WM_ACTIVATE:
      // Activated through its task-bar button: hand the activation to the main window or
      // to the modal dialog in front of it.
      if (LOWORD(wParam) != WA_INACTIVE && mainWindow_ != nullptr && IsWindowVisible(mainWindow_)) {
        // Without a popup this returns the main window itself, so one path serves both cases.
        const HWND front = GetLastActivePopup(mainWindow_);
        if (IsWindowEnabled(front)) SetActiveWindow(front);
      }
      return 0;
    case WM_CLOSE:
      // The main window decides whether to close. Returning 0 keeps DefWindowProcA from destroying
      // this window in the meantime.
      if (mainWindow_ != nullptr) PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCDESTROY:
      // From here on SetTitle leaves the dead window alone, and Handle() creates a new one.
      handle_ = nullptr;
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// True means the message is finished and Run must not dispatch it. The root window's answer
// decides: handled already, to be dispatched here without dialog processing, or left to
// IsDialogMessageA for keys such as Tab.
bool TApplication::PreTranslate(MSG& message) {
  if (!IsKeyMessage(message.message)) return false;
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (root == nullptr) return false;
  switch (SendMessageA(root, WM_QV_PRETRANSLATE, 0, reinterpret_cast<LPARAM>(&message))) {
    case kPreTranslateDone:
      return true;
    case kPreTranslateDispatch:
      // The root window's handler may have destroyed the target while it looked at the key.
      if (IsWindow(message.hwnd)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      return true;
    default:
      return IsDialogMessageA(root, &message) != FALSE;
  }
}

void TApplication::Run() {
  MSG message;
  while (mainWindow_ != nullptr && IsWindow(mainWindow_)) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // 0 is WM_QUIT; -1 is an error, after which `message` holds nothing to dispatch.
    if (got == 0 || got == -1) break;
    // Inside the loop, so that a handler that throws costs one message and not the whole loop.
    try {
      if (!PreTranslate(message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  // Rethrown only to sort it by type: EAbort ends here unseen, anything else falls through to the
  // handler or the error box.
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (...) {
  }
  if (OnException)
    OnException(error);
  else
    ShowException(error);
}

void TApplication::ShowException(std::exception_ptr error) {
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  if (!message.empty() && message.back() != '.') message += '.';
  UseVisualStyles();
  MessageBoxA(MessageBoxOwner(), message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

HWND MessageBoxOwner() {
  TApplication& application = TApplication::Instance();
  // The order is the visible main window, then the application window, then the main window even
  // if hidden or null. HasHandle is asked first because Handle() would create a window just to own
  // a box.
  HWND owner = application.MainWindow() != nullptr && IsWindowVisible(application.MainWindow())
                   ? application.MainWindow()
                   : application.HasHandle() ? application.Handle() : application.MainWindow();
  // Disabled by a modal window in front of it: the box belongs to that one, or closing the
  // box would enable the window behind it.
  if (owner != nullptr && !IsWindowEnabled(owner)) {
    const HWND front = GetLastActivePopup(owner);
    if (front != nullptr && front != owner && IsWindowVisible(front) && IsWindowEnabled(front)) owner = front;
  }
  return owner;
}

void SetControlName(HWND control, const char* name) {
  // The property holds the pointer and no copy of the text, so `name` must outlive it; a string
  // literal does.
  SetPropA(control, kControlNameProperty, const_cast<char*>(name));
}

std::string ControlName(HWND control) {
  DWORD process = 0;
  GetWindowThreadProcessId(control, &process);
  if (process != GetCurrentProcessId()) return {};  // the pointer means nothing elsewhere
  const auto* name = static_cast<const char*>(GetPropA(control, kControlNameProperty));
  return name != nullptr ? name : "";
}

}  // namespace qv
