#include "crash/uExceptionDlg_win.h"

#include <cxxabi.h>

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
#include "platform/Window_win.h"

namespace qv {

ReportDialogFactory ReportDialogClass = [](HWND owner) { return std::make_unique<TExceptionDialogMail>(owner); };

namespace {

bool installed = false;
bool reportInProgress = false;
std::unique_ptr<TExceptionDialogMail> reportDialog;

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

uintptr_t RaiseAddressOfThisThread() { return LastExceptAddress(GetCurrentThreadId()).value_or(0); }

// The application object's event: the program's exceptions go to the handler, other
// objects through HookShowException.
void OnApplicationException(std::exception_ptr exception) {
  if (Describe(exception).message)
    ExceptionHandler(nullptr, exception);
  else
    HookShowException(exception, RaiseAddressOfThisThread());
}

void Route(std::exception_ptr exception, const TrackedThreadException* thread) {
  if (!exception) return;
  if (reportInProgress) {
    TApplication::Instance().ShowException(exception);
    return;
  }
  reportInProgress = true;
  struct Clear {
    ~Clear() { reportInProgress = false; }
  } clear;
  if (IsIgnoredException(exception))
    TApplication::Instance().ShowException(exception);
  else
    ShowException(exception, thread);
}

}  // namespace

void InitializeHandler() {
  if (installed) return;
  installed = true;
  TApplication::Instance().OnException = OnApplicationException;
  StartExceptionTracking();
  StartHardwareExceptionRedirect();
}

void UnInitializeHandler() {
  if (!installed) return;
  installed = false;
  TApplication::Instance().OnException = nullptr;
  StopHardwareExceptionRedirect();
  StopExceptionTracking();
}

void ExceptionHandler(const void*, std::exception_ptr exception) { Route(exception, nullptr); }

void ExceptionThreadHandler(const TrackedThreadException& thread) { Route(thread.exception, &thread); }

bool ReportInProgress() { return reportInProgress; }

void ShowException(std::exception_ptr exception, const TrackedThreadException* thread) {
  if (!reportDialog) reportDialog = ReportDialogClass(TApplication::Instance().MainWindow());
  struct Free {
    ~Free() { reportDialog.reset(); }
  } free;
  TExceptionDialogMail& dialog = *reportDialog;
  dialog.FExceptionThreadId = thread != nullptr ? thread->threadId : MainThreadId();
  // A control inside a window, as opposed to a window without a focused control; a window
  // that draws its controls names the one it has focused.
  HWND focus = GetFocus();
  const TWindowBase* drawing = focus != nullptr ? TWindowBase::FromHandle(focus) : nullptr;
  dialog.FFocusedParts.clear();
  if (drawing != nullptr)
    for (auto& [className, name] : drawing->FocusedParts()) dialog.FFocusedParts.push_back({className, name});
  const bool child = focus != nullptr && (GetWindowLongPtrA(focus, GWL_STYLE) & WS_CHILD);
  dialog.FFocusedControl = child || !dialog.FFocusedParts.empty() ? focus : nullptr;

  const Described described = Describe(exception);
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
    head.address = RaiseAddressOfThisThread();
  for (const std::string& line : HeadLines(head)) dialog.AddDetailLine(line);
  dialog.ShowModal();
}

void HookShowException(std::exception_ptr object, uintptr_t raiseAddress) {
  const Described described = Describe(object);
  if (described.isStdException && IsOwnImageAddress(raiseAddress)) {
    ExceptionHandler(nullptr, object);
    return;
  }
  const std::string text = "Exception " + described.className + " at " + PointerText(raiseAddress) + ".";
  MessageBoxA(MessageBoxOwner(), text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

}  // namespace qv
