// The application object: title, executable path, main window, message loop and the
// application's exception handling. Windows only.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/AppIcon_win.h"

namespace qv {

class TApplication {
 public:
  static TApplication& Instance();

  // The text of the process's task-bar button: the application window's text. The main
  // window keeps a caption of its own.
  void SetTitle(std::string title);
  const std::string& Title() const { return title_; }

  // The application window: a window of no size that owns the task-bar button and the main
  // window. Created on first call, at `centre` when given, else at the primary screen's
  // centre (the task bar shows the button on that monitor); lives until the end of the run.
  HWND Handle();
  HWND Handle(POINT centre);
  bool HasHandle() const { return handle_ != nullptr; }
  // Full path of the running executable.
  std::string ExeName() const;

  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  // Runs the message loop until the main window is destroyed. Exceptions that escape a
  // message's handling are passed to HandleException; the loop goes on. Key messages are
  // first offered to their top-level window as WM_QV_PRETRANSLATE; a window that does not
  // answer it gets the system's dialog navigation.
  void Run();

  // The application's handling of an exception that escaped an event handler: raises
  // OnException when set, else shows the standard exception message box. EAbort is dropped.
  void HandleException(std::exception_ptr error);
  // The standard exception message box: the exception's message, error icon.
  void ShowException(std::exception_ptr error);
  std::function<void(std::exception_ptr)> OnException;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool PreTranslate(MSG& message);

  std::string title_;
  HWND mainWindow_ = nullptr;
  HWND handle_ = nullptr;
  WindowIcons icons_;  // of the task-bar button
};

// Sent by the message loop to the top-level window of a key message before it is
// dispatched; lParam points to the MSG. The window answers with one of PreTranslateResult.
inline constexpr UINT WM_QV_PRETRANSLATE = WM_APP + 0x3E0;
enum PreTranslateResult : LRESULT {
  kPreTranslateUnknown = 0,   // not a window that handles its own keys: dialog navigation
  kPreTranslateDone = 1,      // handled: not dispatched
  kPreTranslateDispatch = 2,  // dispatch as it is, without dialog navigation
};

// The name of a control as the program calls it (such as "pPlay"), kept as a window
// property; `name` must outlive the window (a string literal).
void SetControlName(HWND control, const char* name);
// The name given by SetControlName, or empty text.
std::string ControlName(HWND control);

// Owner for message boxes: the main window when there is one.
HWND MessageBoxOwner();

// Set by the crash handler while installed: runs fn(context) so that a hardware exception
// inside it comes back as a C++ exception thrown from this call. Unset: a plain call.
inline void (*guardedCallRunner)(void (*fn)(void*), void* context) = nullptr;

// Runs body() so that a hardware exception inside it comes back as a C++ exception thrown
// from here; every exception propagates to the caller. The frames between this call and
// the fault are abandoned: their destructors do not run.
template <class Body>
void GuardedCall(Body&& body) {
  using Callable = std::remove_reference_t<Body>;
  if (guardedCallRunner == nullptr) {
    body();
    return;
  }
  guardedCallRunner([](void* context) { (*static_cast<Callable*>(context))(); }, const_cast<void*>(static_cast<const void*>(&body)));
}

// What escaped a callback goes to the application's exception handling; a failure there is
// dropped, since nothing may unwind into the system's frames.
inline void HandleCallbackException(std::exception_ptr error) noexcept {
  try {
    TApplication::Instance().HandleException(error);
  } catch (...) {
  }
}

// Runs a callback body so that no exception ever unwinds through a Windows callback frame:
// whatever escapes goes to the application's exception handling and `fallback` is returned.
template <class Body>
LRESULT GuardCallback(LRESULT fallback, Body&& body) noexcept {
  try {
    LRESULT result = fallback;
    GuardedCall([&] { result = body(); });
    return result;
  } catch (...) {
    HandleCallbackException(std::current_exception());
    return fallback;
  }
}

// GuardCallback for a window procedure. A failure while painting validates the window
// before it is reported: the failed paint does not come back at once, for ever.
template <class Body>
LRESULT GuardWindowMessage(HWND window, UINT message, LRESULT fallback, Body&& body) noexcept {
  try {
    LRESULT result = fallback;
    GuardedCall([&] { result = body(); });
    return result;
  } catch (...) {
    if (message == WM_PAINT) ValidateRect(window, nullptr);
    HandleCallbackException(std::current_exception());
    return fallback;
  }
}

}  // namespace qv
