// Call stacks of the threads of this process, taken now: the current thread's from its own
// context, any other's by suspending it briefly.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "crash/ExceptionTracking_win.h"

namespace qv {

// The stack of the thread with that ID; nothing when it cannot be taken.
std::optional<StackList> TraceThreadStack(DWORD threadId);
// The stack of a thread by a handle with suspend, get-context and query rights; the
// current thread's own handle or pseudo handle is never suspended.
std::optional<StackList> TraceThreadStack(HANDLE thread, DWORD threadId);

// "Stack list, generated %s": the locale's short date, a blank and its long time.
std::string StackListTimeText(const SYSTEMTIME& localTime);

}  // namespace qv
