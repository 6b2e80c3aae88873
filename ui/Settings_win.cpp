#include "ui/Settings_win.h"

#include <windows.h>

#include <string>

#include "platform/Handle_win.h"
#include "platform/Window_win.h"
#include "ui/SettingsDialog_win.h"

namespace qv {
namespace {

// Held by the run that shows the window, for the user's session.
constexpr char kInstanceMutex[] = "Local\\Velmarc.Quorvane.Settings";

// The window of the run that holds the mutex; it may be on its way still. Nothing once the
// time is up: that run failed, and this one has nothing to show.
HWND WaitForOpenWindow(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const HWND window = FindWindowA(std::string(kSettingsClass).c_str(), nullptr);
    if (window != nullptr && IsWindowVisible(window)) return window;
    if (GetTickCount() - start >= timeoutMs) return nullptr;
    Sleep(50);
  }
}

void BringToFront(HWND window) {
  if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);
  // The user started this run: it may hand the front to the window it found.
  SetForegroundWindow(window);
}

}  // namespace

int RunSettings() {
  const UniqueHandle instance(CreateMutexA(nullptr, FALSE, kInstanceMutex));
  if (instance && GetLastError() == ERROR_ALREADY_EXISTS) {
    if (const HWND open = WaitForOpenWindow(10000)) BringToFront(open);
    return 0;
  }
  TApplication& application = TApplication::Instance();
  TfSettings form;
  form.Create();
  application.SetMainWindow(form.Window());
  form.Show();
  application.Run();
  application.SetMainWindow(nullptr);
  return 0;
}

}  // namespace qv
