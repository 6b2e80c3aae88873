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

}  // namespace qv
