// The system's own text for an error code, as FormatMessage gives it.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

// The message for `code` without its trailing line break and blanks; empty when the system
// has none.
std::string SysErrorMessage(DWORD code);

}  // namespace qv
