// Module AssocExt: the shell's association records of a file extension or URL scheme, and
// the description of a program.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// --- association records ---------------------------------------------------------------
void RegisterFileAssociation(std::string_view extension, std::string_view progId, std::string_view description,
                             std::string_view programPath, int32_t iconIndex, bool notify, bool allUsers);
void RegisterProtocolHandler(std::string_view scheme, std::string_view description, std::string_view programPath,
                             int32_t iconIndex, bool notify, bool allUsers);
std::string GetAssociation(std::string_view fileName);
std::string GetProtocolHandler(std::string_view scheme);
std::string ExtractExeName(std::string_view commandLine);

// --- description of a program -------------------------------------------------------------
// The "FileDescription" of the program's version resource, else its base name. Never raises.
void GetExeDescription(std::string_view fileName, std::string& description);
// The text without its extension.
void GetBaseName(std::string_view fileName, std::string& baseName);

}  // namespace qv
