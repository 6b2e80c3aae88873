// Text operations of the run-time library that the program relies on. Text is 8-bit ANSI;
// letter-case operations touch only the ASCII letters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Removes every byte with a code from 0 to 32 at both ends.
std::string Trim(std::string_view text);

// Reads a whole text as a signed 32-bit integer: leading blanks, a sign, decimal digits or
// hexadecimal digits after "$", "x", "X" or "0x". StrToInt raises EConvertError
// "'%s' is not a valid integer value"; StrToIntDef gives the fallback instead.
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
bool TryStrToInt(std::string_view text, int32_t& value);

// 1-based position of the first occurrence of pattern in text; 0 when none or either is empty.
size_t Pos(std::string_view pattern, std::string_view text);

// File-name parts, with "\" and ":" as separators ("/" is none).
std::string ExtractFileName(std::string_view path);  // after the last "\" or ":"
std::string ExtractFilePath(std::string_view path);  // up to and including it
std::string ExtractFileExt(std::string_view path);   // from the last "." after every separator

}  // namespace qv
