// A small program with the crash handler installed that raises on command inside a window
// procedure, for the report dialog's tests.
//   crash_probe <command>   raises at once: exception, multiline, abort, av, divzero, std,
//                           int, thread, install-twice, report-fails (the dialog's report
//                           building fails after the body was written), drawn-focus (the
//                           focused window draws its controls; one of them has the focus)
// While running, WM_APP + 2 posted to the main window raises a second ERegistryException;
// WM_APP + 3 uninstalls the handler twice and raises again.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "crash/uExceptionDlg_win.h"
#include "platform/Exception.h"
#include "platform/Window_win.h"
#include "platform/WindowBase_win.h"

namespace {

constexpr UINT kRaise = WM_APP, kRaiseAgain = WM_APP + 2, kUninstallAndRaise = WM_APP + 3;
std::string command;

class FailingReportDialog : public qv::TExceptionDialogMail {
 public:
  using TExceptionDialogMail::TExceptionDialogMail;

 protected:
  void AfterCreateDetails() override { throw qv::Exception("Report building failed"); }
};

__attribute__((noinline)) void WriteThrough(volatile int* target) { *target = 1; }
volatile int quotient = 0;
__attribute__((noinline)) void Divide(int divisor) {
  volatile int by = divisor;
  quotient = 100 / by;
}

void Raise() {
  if (command == "exception" || command == "install-twice" || command == "report-fails" || command == "drawn-focus")
    throw qv::ERegistryException("Invalid data type for 'DefaultAssociation'");
  if (command == "multiline") throw qv::Exception("first line\nsecond line.");
  if (command == "abort") {
    PostMessageA(qv::TApplication::Instance().MainWindow(), WM_CLOSE, 0, 0);
    throw qv::EAbort("Operation aborted");
  }
  if (command == "av") WriteThrough(nullptr);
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
  return qv::GuardCallback(0, [&]() -> LRESULT {
    switch (message) {
      case kRaise:
        Raise();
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
  if (command == "report-fails")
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
  PostMessageA(window, kRaise, 0, 0);
  qv::TApplication::Instance().Run();
  qv::UnInitializeHandler();
  return 0;
}
