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
// The parts every record names its program with: "<path>,<index>" and "\"<path>\" \"%1\"".
std::string IconReference(std::string_view programPath, int32_t iconIndex);
std::string OpenCommand(std::string_view programPath);
// The open command of a ProgID in the merged classes view, or the empty string.
std::string GetProgIdCommand(std::string_view progId);

// --- the user's choice (Windows 8 and later open with it whenever it exists) ------------
// The "ProgId" of HKCU\...\Explorer\FileExts\<extension>\UserChoice, or of
// HKCU\...\Shell\Associations\UrlAssociations\<scheme>\UserChoice; empty when there is none.
// Only Windows writes these keys (it protects them with a hash): the program only reads them.
std::string GetFileUserChoice(std::string_view extension);
std::string GetUrlUserChoice(std::string_view scheme);

// --- description of a program -------------------------------------------------------------
// The "FileDescription" of the program's version resource, else its base name. Never raises.
void GetExeDescription(std::string_view fileName, std::string& description);
// The text without its extension.
void GetBaseName(std::string_view fileName, std::string& baseName);

}  // namespace qv
