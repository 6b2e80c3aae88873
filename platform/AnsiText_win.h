// Conversion of ANSI text (the system code page) to 16-bit text, for the wide-character API.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// The bytes a path of MAX_PATH UTF-16 units may take as 8-bit text (UTF-8: up to three a
// unit), for the buffers of the ANSI calls.
inline constexpr unsigned long kMaxPathBytes = 3 * 260 + 1;

// MultiByteToWideChar(CP_ACP, 0, ...); NUL characters are converted like any other.
std::wstring AnsiToWide(std::string_view text);

}  // namespace qv
