#include "crash/uExceptionDlg_win.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "crash/DateTimeText_win.h"
#include "crash/ExceptionDialogMail_win.h"
#include "crash/ExceptionText.h"
#include "crash/ExceptionTracking_win.h"
#include "platform/WindowBase_win.h"
#include "crash/HardwareExceptions_win.h"
#include "platform/Exception.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"

namespace qv {

ReportDialogFactory ReportDialogClass = [](HWND owner) { return std::make_unique<TExceptionDialogMail>(owner); };

namespace {

bool installed = false;
bool reportInProgress = false;
std::unique_ptr<TExceptionDialogMail> reportDialog;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// What exception tracking recorded for the thread, read when the exception is caught: a
// throw and catch before the report is built must not replace it.
struct CaughtState {
  std::optional<StackList> stack;
  uintptr_t address = 0;
};

CaughtState SnapshotOf(DWORD threadId) {
  return {LastExceptStackList(threadId), LastExceptAddress(threadId).value_or(0)};
}

// The class and message of the exception the open dialog shows: the same failure coming
// back while it is open (a paint that fails again as the dialog moves) is not shown again.
std::string shownClassName;
std::optional<std::string> shownMessage;

std::string Demangled(const std::type_info* type) {
  if (type == nullptr) return "Unknown";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type->name();
}

struct Described {
  std::string className;
  std::optional<std::string> message;  // only for qv::Exception
  bool isStdException = false;
};

Described Describe(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message(), true};
  } catch (const std::exception& e) {
    return {Demangled(&typeid(e)), std::nullopt, true};
  } catch (...) {
    return {Demangled(abi::__cxa_current_exception_type()), std::nullopt, false};
  }
}

bool IsIgnoredException(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The application object's event: the program's exceptions go to the handler, other
// objects through HookShowException.
void OnApplicationException(std::exception_ptr exception) {
  if (Describe(exception).message)
    ExceptionHandler(nullptr, exception);
  else
    HookShowException(exception, LastExceptAddress(GetCurrentThreadId()).value_or(0));
}

void ShowCaughtException(std::exception_ptr exception, const TrackedThreadException* thread, const CaughtState& caught);

void Route(std::exception_ptr exception, const TrackedThreadException* thread, const CaughtState& caught) {
  if (!exception) return;
  if (reportInProgress) {
    const Described described = Describe(exception);
    if (described.className == shownClassName && described.message == shownMessage) return;
    TApplication::Instance().ShowException(exception);
    return;
  }
  reportInProgress = true;
  struct Clear {
    ~Clear() {
      reportInProgress = false;
      shownClassName.clear();
      shownMessage.reset();
    }
  } clear;
  if (IsIgnoredException(exception))
    TApplication::Instance().ShowException(exception);
  else
    ShowCaughtException(exception, thread, caught);
}

// When the dialog cannot be shown: the application's own error box with the exception's
// message, and when even that fails, a box with a fixed text.
void ShowWithoutDialog(std::exception_ptr exception) noexcept {
  try {
    TApplication::Instance().ShowException(exception);
  } catch (...) {
    MessageBoxA(nullptr, "An error occurred, and its error report could not be shown.", "Application Error",
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
}

// The box of the fatal path for a fault that no guard caught: "Exception %s in module %s at
// %p." with the module that holds the faulting address and the offset in it, then the
// message. Formatted into fixed buffers: the heap may be what failed.
void ShowFatalFaultBox(const EXCEPTION_RECORD& record) {
  FaultDescription description;
  DescribeFault(record, description);
  const auto address = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
  char file[kModuleNameBytes];
  const uintptr_t base = ModuleOfAddress(address, file, sizeof file);
  const uintptr_t offset = base != 0 ? address - base : address;
  static char text[2048];
  FormatWhole(text, sizeof text, "Exception %s in module %s at %p.\r\n%s", description.className, file,
                reinterpret_cast<void*>(offset), description.message);
  MessageBoxA(nullptr, text, "Application Error", MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

struct FatalFaultBoxStart {
  const EXCEPTION_RECORD* record;
  HANDLE started;  // set once the thread runs
};

DWORD WINAPI FatalFaultBoxThread(void* start) {
  const auto& box = *static_cast<const FatalFaultBoxStart*>(start);
  SetEvent(box.started);
  ShowFatalFaultBox(*box.record);
  return 0;
}

// How long the last chance waits for the box's thread to start: a thread that holds the
// loader lock when it faults keeps any new thread from starting.
constexpr DWORD kFatalBoxStartMs = 5000;

// The last chance for a fault that nothing handled: the box, then Windows Error Reporting.
LONG WINAPI LastChanceFilter(EXCEPTION_POINTERS* pointers) {
  static LONG entered = 0;
  if (InterlockedExchange(&entered, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;  // failed while showing it
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  if (record.ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    // Too little stack is left for a message box: show it from a thread of its own.
    // Static: a thread that starts late must not find this frame gone.
    static FatalFaultBoxStart start;
    start = {&record, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = start.started != nullptr ? CreateThread(nullptr, 256 * 1024, FatalFaultBoxThread, &start,
                                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                                            : nullptr;
    // Once it runs, the box waits for the user; a thread that never starts leaves the crash
    // to Windows Error Reporting after a few seconds.
    if (thread != nullptr && WaitForSingleObject(start.started, kFatalBoxStartMs) == WAIT_OBJECT_0)
      WaitForSingleObject(thread, INFINITE);
    if (thread != nullptr) CloseHandle(thread);
  } else {
    ShowFatalFaultBox(record);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InitializeHandler() {
  if (installed) return;
  installed = true;
  TApplication::Instance().OnException = OnApplicationException;
  StartExceptionTracking();
  StartHardwareExceptionRedirect();
  previousFilter = SetUnhandledExceptionFilter(LastChanceFilter);
}

void UnInitializeHandler() {
  if (!installed) return;
  installed = false;
  TApplication::Instance().OnException = nullptr;
  SetUnhandledExceptionFilter(previousFilter);
  previousFilter = nullptr;
  StopHardwareExceptionRedirect();
  StopExceptionTracking();
}

void ExceptionHandler(const void*, std::exception_ptr exception) {
  Route(exception, nullptr, SnapshotOf(GetCurrentThreadId()));
}

void ExceptionThreadHandler(const TrackedThreadException& thread) {
  Route(thread.exception, &thread, SnapshotOf(thread.threadId));
}

bool ReportInProgress() { return reportInProgress; }

void ShowException(std::exception_ptr exception, const TrackedThreadException* thread) {
  ShowCaughtException(exception, thread, SnapshotOf(thread != nullptr ? thread->threadId : GetCurrentThreadId()));
}

namespace {

void ShowCaughtException(std::exception_ptr exception, const TrackedThreadException* thread, const CaughtState& caught) {
  struct Free {
    ~Free() { reportDialog.reset(); }
  } free;
  bool shown = false;
  try {
    const Described described = Describe(exception);
    shownClassName = described.className;
    shownMessage = described.message;
    if (!reportDialog) reportDialog = ReportDialogClass(TApplication::Instance().MainWindow());
    TExceptionDialogMail& dialog = *reportDialog;
    dialog.FExceptionThreadId = thread != nullptr ? thread->threadId : MainThreadId();
    dialog.FExceptionStack = caught.stack;
    // A control inside a window, as opposed to a window without a focused control; a window
    // that draws its controls names the one it has focused.
    HWND focus = GetFocus();
    const TWindowBase* drawing = focus != nullptr ? TWindowBase::FromHandle(focus) : nullptr;
    dialog.FFocusedParts.clear();
    if (drawing != nullptr)
      for (auto& [className, name] : drawing->FocusedParts()) dialog.FFocusedParts.push_back({className, name});
    const bool child = focus != nullptr && (GetWindowLongPtrA(focus, GWL_STYLE) & WS_CHILD);
    dialog.FFocusedControl = child || !dialog.FFocusedParts.empty() ? focus : nullptr;

    dialog.SetMessageText(DialogMessageText(described.message.value_or(described.className)));
    dialog.UpdateTextMemoScrollbars();

    ExceptionHead head;
    head.dateTime = LocalDateTimeText();
    head.applicationTitle = TApplication::Instance().Title();
    head.applicationFile = TApplication::Instance().ExeName();
    head.className = described.className;
    head.message = described.message;
    if (thread != nullptr)
      head.threadInfo = thread->infoText;
    else
      head.address = caught.address;
    for (const std::string& line : HeadLines(head)) dialog.AddDetailLine(line);
    shown = true;
    dialog.ShowModal();
  } catch (...) {
    if (shown) throw;
    ShowWithoutDialog(exception);  // the exception itself, not why the dialog failed
  }
}

}  // namespace

void HookShowException(std::exception_ptr object, uintptr_t raiseAddress) {
  const Described described = Describe(object);
  if (described.isStdException && IsOwnImageAddress(raiseAddress)) {
    ExceptionHandler(nullptr, object);
    return;
  }
  const std::string text = "Exception " + described.className + " at " + PointerText(raiseAddress) + ".";
  UseVisualStyles();
  MessageBoxA(MessageBoxOwner(), text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

}  // namespace qv
