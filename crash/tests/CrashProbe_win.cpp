// A small program with the crash handler installed that raises on command inside a window
// procedure, for the report dialog's tests.
//   crash_probe <command>   raises at once: exception, multiline, abort, av, divzero, std,
//                           int, thread, install-twice, report-fails (the dialog's report
//                           building fails after the body was written), report-av (a fault
//                           there), drawn-focus (the focused window draws its controls; one of
//                           them has the focus), overflow (the stack runs out), crt-av (a
//                           fault inside the C run-time library), dialog-fails and dialog-oom
//                           (the dialog cannot be created), mail-fails and mail-cancel (the
//                           mail system fails or the user cancels; both as a modal mail client
//                           would, with the program's windows disabled)
//   crash_probe paint-av    every paint of the main window faults before it begins
//   crash_probe handoff-av  faults outside any window and message loop, as the direct
//                           hand-off would
//   crash_probe handoff-overflow         the stack runs out there (after one overflow that
//                                        a guard caught)
//   crash_probe handoff-overflow-locked  the same while holding the loader lock, which keeps
//                                        every new thread from starting
//   crash_probe save-log PATH COUNT   appends COUNT reports to the log file PATH and ends
//   crash_probe load-library NAME     loads a DLL by the plain search order and ends
// While running, WM_APP + 2 posted to the main window raises a second ERegistryException;
// WM_APP + 3 uninstalls the handler twice and raises again; WM_APP + 4 stops the paint
// faults; WM_APP + 5 answers the number of paints so far; WM_APP + 7 invalidates the window. After an abort the window's
// caption becomes "handled" once the message after the abort was handled.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "crash/HardwareExceptions_win.h"
#include "crash/LogFile_win.h"
#include "crash/Mail_win.h"
#include "crash/uExceptionDlg_win.h"
#include "platform/Exception.h"
#include "platform/Window_win.h"
#include "platform/WindowBase_win.h"

namespace {

constexpr UINT kRaise = WM_APP, kRaiseAgain = WM_APP + 2, kUninstallAndRaise = WM_APP + 3, kStopPaintFaults = WM_APP + 4,
               kPaintCount = WM_APP + 5, kAfterAbort = WM_APP + 6, kInvalidate = WM_APP + 7;
std::string command;
bool paintFaults = false;
LRESULT paintCount = 0;

__attribute__((noinline)) void WriteThrough(volatile int* target) { *target = 1; }

class FailingReportDialog : public qv::TExceptionDialogMail {
 public:
  using TExceptionDialogMail::TExceptionDialogMail;

 protected:
  void AfterCreateDetails() override {
    if (command == "report-av") WriteThrough(nullptr);
    throw qv::Exception("Report building failed");
  }
};

// Recurses until the stack runs out; the array, read after the call, keeps each frame
// large and alive.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= 0) Recurse(depth + 1);
  return frame[0];
}

// Called through a pointer, so that the call really goes into the C run-time library.
size_t (*volatile crtLength)(const char*) = std::strlen;
const char* volatile nowhere = nullptr;

// A mail client that disables the program's windows as its modal compose window does, and
// then fails or is cancelled.
ULONG WINAPI MailStandIn(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG) {
  EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM) -> BOOL { EnableWindow(window, FALSE); return TRUE; }, 0);
  SetWindowTextA(qv::TApplication::Instance().MainWindow(), "mail handed over");
  return command == "mail-cancel" ? MAPI_USER_ABORT : MAPI_E_FAILURE;
}

// Takes the loader lock for the rest of the run: as a thread that faults inside the loader
// (a DLL's start-up code) holds it.
void HoldLoaderLock() {
  using LockFunction = LONG(NTAPI*)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
  const auto lock = reinterpret_cast<LockFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock")));
  ULONG_PTR cookie = 0;
  if (lock == nullptr || lock(0, nullptr, &cookie) != 0) std::exit(3);
}

volatile int quotient = 0;
__attribute__((noinline)) void Divide(int divisor) {
  volatile int by = divisor;
  quotient = 100 / by;
}

void Raise() {
  if (command == "exception" || command == "install-twice" || command == "report-fails" || command == "report-av" ||
      command == "drawn-focus" || command == "dialog-fails" || command == "dialog-oom" || command == "mail-fails" ||
      command == "mail-cancel")
    throw qv::ERegistryException("Invalid data type for 'DefaultAssociation'");
  if (command == "multiline") throw qv::Exception("first line\nsecond line.");
  if (command == "abort") {
    // Handled after the abort: any box shown for it would already exist then.
    PostMessageA(qv::TApplication::Instance().MainWindow(), kAfterAbort, 0, 0);
    throw qv::EAbort("Operation aborted");
  }
  if (command == "av") WriteThrough(nullptr);
  if (command == "overflow") Recurse(0);
  if (command == "crt-av") crtLength(nowhere);
  if (command == "divzero") Divide(0);
  if (command == "std") throw std::out_of_range("index out of range");
  if (command == "int") throw 42;
  if (command == "thread") {
    qv::TrackedThreadException thread{1234, "000004D2 [TWorker] \"loader\"",
                                      std::make_exception_ptr(qv::Exception("Worker failed"))};
    qv::ExceptionThreadHandler(thread);
  }
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return qv::GuardWindowMessage(window, message, 0, [&]() -> LRESULT {
    switch (message) {
      case kRaise:
        Raise();
        return 0;
      case WM_PAINT: {
        ++paintCount;
        if (paintFaults) WriteThrough(nullptr);  // before BeginPaint: nothing validated it
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
      }
      case kStopPaintFaults:
        paintFaults = false;
        return 0;
      case kPaintCount:
        return paintCount;
      case kInvalidate:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
      case kAfterAbort:
        SetWindowTextA(window, "handled");
        return 0;
      case kRaiseAgain:
        throw qv::ERegistryException("Failed to get data for 'DefaultExe'");
      case kUninstallAndRaise:
        qv::UnInitializeHandler();
        qv::UnInitializeHandler();
        throw qv::ERegistryException("Raised after uninstall");
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  });
}

// A top-level window whose controls are drawn: a button inside a panel has the focus.
class DrawnControlsWindow : public qv::TWindowBase {
 public:
  void Create() {
    CreateHandle({"QvDrawnProbe"}, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Drawn probe", {10, 10, 310, 210}, nullptr);
  }
  std::vector<std::pair<std::string, std::string>> FocusedParts() const override {
    return {{"TButton", "bDrawn"}, {"TPanel", "pDrawn"}};
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRaise) Raise();
    if (message == WM_DESTROY) PostQuitMessage(0);
    return qv::TWindowBase::HandleMessage(message, wParam, lParam);
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  qv::UnInitializeHandler();  // without install: changes nothing
  qv::InitializeHandler();
  command = __argc > 1 ? __argv[1] : "";
  if (command == "install-twice") qv::InitializeHandler();
  if (command == "save-log" && __argc > 3) {
    for (int i = 0; i < std::atoi(__argv[3]); ++i)
      qv::SaveToLogFile(__argv[2], "Report " + std::to_string(i) + " of process " + std::to_string(GetCurrentProcessId()));
    return 0;
  }
  if (command == "load-library" && __argc > 2) return LoadLibraryA(__argv[2]) != nullptr ? 0 : 1;
  if (command == "handoff-av") {
    WriteThrough(nullptr);
    return 0;
  }
  if (command == "handoff-overflow" || command == "handoff-overflow-locked") {
    // Under Wine a thread's first overflow leaves too little stack for the search for a
    // handler, and the process ends there; once a caught overflow has put the guard page
    // back, the stack runs out with the thread's stack guarantee left, as on Windows.
    try {
      qv::GuardedCall([] { Recurse(0); });
    } catch (const qv::EStackOverflow&) {
    }
    if (command == "handoff-overflow-locked") HoldLoaderLock();
    Recurse(0);
    return 0;
  }
  if (command == "dialog-fails")
    qv::ReportDialogClass = [](HWND) -> std::unique_ptr<qv::TExceptionDialogMail> {
      throw qv::Exception("Cannot create the report dialog");
    };
  if (command == "dialog-oom")
    qv::ReportDialogClass = [](HWND) -> std::unique_ptr<qv::TExceptionDialogMail> { throw std::bad_alloc(); };
  if (command == "mail-fails" || command == "mail-cancel") qv::mapiSendMailStandIn = MailStandIn;
  paintFaults = command == "paint-av";
  if (command == "report-fails" || command == "report-av")
    qv::ReportDialogClass = [](HWND owner) -> std::unique_ptr<qv::TExceptionDialogMail> {
      return std::make_unique<FailingReportDialog>(owner);
    };
  qv::TApplication::Instance().SetTitle("Quorvane");

  if (command == "drawn-focus") {
    DrawnControlsWindow drawn;
    drawn.Create();
    qv::TApplication::Instance().SetMainWindow(drawn.Handle());
    SetFocus(drawn.Handle());
    PostMessageA(drawn.Handle(), kRaise, 0, 0);
    qv::TApplication::Instance().Run();
    qv::UnInitializeHandler();
    return 0;
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "QvCrashProbe";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "QvCrashProbe", "Crash probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                nullptr, nullptr, instance, nullptr);
  qv::TApplication::Instance().SetMainWindow(window);
  if (!paintFaults) PostMessageA(window, kRaise, 0, 0);
  qv::TApplication::Instance().Run();
  qv::UnInitializeHandler();
  return 0;
}
