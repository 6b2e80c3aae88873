// The technical report's body: thread stacks, system, modules and the focused control chain.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "crash/ExceptionTracking_win.h"

namespace qv {

struct ControlInfo {
  std::string className;
  std::string name;
};

struct ReportContext {
  DWORD mainThreadId = 0;
  DWORD exceptionThreadId = 0;
  // The stack list exception tracking recorded for the exception, read when it was caught;
  // none leaves the exception stack block out.
  std::optional<StackList> exceptionStack;
  // The control that had the focus when the exception was caught, then its parents up to
  // the top window; empty when no control had the focus.
  std::vector<ControlInfo> focusedChain;
  // The line that ends each block (the dialog's delimiter character repeated to its width).
  std::string delimiter = std::string(78, '-');
};

// Appends the body's lines to `lines`. A failure part-way leaves the lines written so far
// and raises.
void CreateReportBody(const ReportContext& context, std::vector<std::string>& lines);

}  // namespace qv
