// The modules loaded into this process and what their files tell about them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "crash/ReportFormat.h"

namespace qv {

// Each loaded module's full file path and base address, in the system's order; nothing
// when the list cannot be obtained.
std::optional<std::vector<ModuleEntry>> LoadedModulesList();

// The preferred load address from the header of the module's file, when readable.
std::optional<uint64_t> PreferredLoadAddress(const std::string& path);
// The file's version resource, when it has a readable one.
std::optional<FileVersion> ReadFileVersion(const std::string& path);

}  // namespace qv
