// Exception tracking: the stack list recorded for each thread at the moment an exception
// of the program is raised.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

struct StackList {
  SYSTEMTIME taken{};                 // local time at which the list was taken
  std::vector<uintptr_t> addresses;   // return addresses, innermost first
};

// The stack list recorded for the last exception raised on that thread, if any.
std::optional<StackList> LastExceptStackList(DWORD threadId);

// Where the last exception raised on that thread was raised: the faulting instruction of a
// hardware exception, or the return address of a C++ throw's call into the run-time.
std::optional<uintptr_t> LastExceptAddress(DWORD threadId);

// Whether an address lies in the program's own image (the executable).
bool IsOwnImageAddress(uintptr_t address);
// Whether an address lies in the program's own image or in the C run-time library that the
// program's code calls (a fault there comes from the arguments the program gave it).
bool IsProgramCodeAddress(uintptr_t address);

// Records from now on (a vectored exception handler sees C++ throws and hardware exceptions
// alike) / stops recording. Each safe to call twice. The handler allocates nothing and
// takes no lock for an exception it does not record; it leaves stack overflows alone.
void StartExceptionTracking();
void StopExceptionTracking();

// Records, for this thread, a stack list of the faulting address alone: for a stack
// overflow, whose stack is not walked.
void RecordFaultAddress(uintptr_t address);

// The next C++ throw on this thread keeps the record of the exception before it: used when a
// hardware exception comes back as a C++ exception.
void KeepLastExceptStackForNextThrow();

}  // namespace qv
