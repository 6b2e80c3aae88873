// Saving the report into a crash log file.
#pragma once
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace qv {

// A file that could neither be opened nor created.
QV_DECLARE_EXCEPTION(EFCreateError, Exception);

// Appends the report to the file (open for writing, others may only read; create it with the
// UTF-8 byte order mark when it cannot be opened): an empty line when the file had text, the
// stamp with the current local date and time, the report lines in UTF-8. Raises
// EFCreateError naming the file when it can neither be opened nor created.
void SaveToLogFile(const std::string& fileName, std::string_view reportText);

}  // namespace qv
