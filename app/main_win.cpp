// Program entry of quorvane.exe.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Launcher.h"
#include "crash/ExceptionTracking_win.h"
#include "crash/uExceptionDlg_win.h"
#include "platform/Exception.h"
#include "platform/HandOffMark.h"
#include "platform/RtlText.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"
#include "ui/Chooser_win.h"
#include "ui/Settings_win.h"

namespace {

std::vector<std::string> CommandArguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

// The final handling of an exception that escaped the start-up outside the message loop.
int ShowFatalException(std::exception_ptr error) {
  std::string className = "Exception", message;
  try {
    std::rethrow_exception(error);
  } catch (const qv::Exception& e) {
    className = e.ClassName();
    message = e.Message();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  const std::string module = qv::ExtractFileName(qv::TApplication::Instance().ExeName());
  const uintptr_t raiseAddress = qv::LastExceptAddress(GetCurrentThreadId()).value_or(0);
  char address[32];
  std::snprintf(address, sizeof address, "%p", reinterpret_cast<void*>(raiseAddress));
  const std::string head = "Exception " + className + " in module " + module + " at " + address + ".\r\n";
  qv::UseVisualStyles();
  MessageBoxA(nullptr, (head + message).c_str(), "Application Error", MB_OK | MB_ICONERROR);
  return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Every DLL loaded from now on comes from the system folder, never from the program's own
  // folder, where a file named like a system DLL could have been placed.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  if (const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories"))))
    setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The crash handler is in place before the start-up runs and goes after it has finished.
  qv::InitializeHandler();
  struct Uninstall {
    ~Uninstall() { qv::UnInitializeHandler(); }
  } uninstall;
  try {
    qv::LauncherHost host;
    host.setTitle = [](const std::string& title) { qv::TApplication::Instance().SetTitle(title); };
    host.exePath = [] { return qv::TApplication::Instance().ExeName(); };
    host.runChooser = [](const std::string& unstartedProgram) { qv::RunChooser(unstartedProgram); };
    host.runSettings = [] { return qv::RunSettings(); };
    // The physical key now, not the state of messages this thread has not yet read.
    host.shiftHeld = [] { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; };
    host.reportError = [](std::exception_ptr error) { qv::TApplication::Instance().ShowException(error); };
    host.startedByHandOff = qv::TakeHandOffMark();
    return qv::RunLauncher(CommandArguments(), host);
  } catch (...) {
    return ShowFatalException(std::current_exception());
  }
}
