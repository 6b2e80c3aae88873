// Saving the report into a crash log file.
#pragma once
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace qv {

// A file that could neither be opened nor created.
QV_DECLARE_EXCEPTION(EFCreateError, Exception);

// Appends the report to the file (opened or created in one step, for writing, others may
// only read; a file it created gets the UTF-8 byte order mark first): an empty line when the
// file had text, the stamp with the current local date and time, the report lines in UTF-8.
// While another process writes the file, waits for it up to about three seconds. Raises
// EFCreateError naming the file when it can neither be opened nor created.
void SaveToLogFile(const std::string& fileName, std::string_view reportText);

}  // namespace qv
