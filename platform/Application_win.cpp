#include "platform/Exception.h"
#include "platform/Window_win.h"

namespace qv {

TApplication& TApplication::Instance() {
  static TApplication application;
  return application;
}

void TApplication::SetTitle(std::string title) { title_ = std::move(title); }

std::string TApplication::ExeName() const {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void TApplication::Run() {
  MSG message;
  while (mainWindow_ != nullptr && IsWindow(mainWindow_)) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    try {
      if (!IsDialogMessageA(GetAncestor(message.hwnd, GA_ROOT), &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TApplication::HandleException(std::exception_ptr error) {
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
  MessageBoxA(MessageBoxOwner(), message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

HWND MessageBoxOwner() { return TApplication::Instance().MainWindow(); }

}  // namespace qv
