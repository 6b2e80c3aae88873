// The crash handler: catches what reaches the application's exception handling and shows it
// in the report dialog.
//
// How thrown objects are routed:
// - qv::Exception and its subclasses (also those made from hardware exceptions): the report
//   dialog, with ClassName() and the message.
// - Other objects of a class derived from std::exception, raised in the program's own
//   image: the report dialog, with the object's type name as class name and as message.
// - Anything else (other types, or a raise address outside the program): the plain error
//   display, a message box with the type name and the raise address.
// - EAbort and its subclasses: nothing at all.
#pragma once
#include <windows.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "crash/ExceptionDialogMail_win.h"

namespace qv {

// The class from which the report dialog is created: TExceptionDialogMail. The program never
// changes it; tests may put a subclass in its place.
using ReportDialogFactory = std::unique_ptr<TExceptionDialogMail> (*)(HWND owner);
extern ReportDialogFactory ReportDialogClass;

// A worker thread that ended its work with an unhandled exception.
struct TrackedThreadException {
  DWORD threadId = 0;
  std::string infoText;  // "%.8x [class] "name""
  std::exception_ptr exception;
};

// Install and uninstall; each safe to call twice.
void InitializeHandler();
void UnInitializeHandler();

// The application's unhandled-exception event. The sender is not used.
void ExceptionHandler(const void* sender, std::exception_ptr exception);
// The same for a tracked worker thread's exception.
void ExceptionThreadHandler(const TrackedThreadException& thread);
// Creates, fills and shows the dialog, and frees it afterwards.
void ShowException(std::exception_ptr exception, const TrackedThreadException* thread);
// Objects that are not qv::Exception: to ExceptionHandler, or the plain error display.
void HookShowException(std::exception_ptr object, uintptr_t raiseAddress);
// True while an exception is being handled, the whole time the dialog is open included.
bool ReportInProgress();

}  // namespace qv
