// Conversion of ANSI text (the system code page) to 16-bit text, for the wide-character API.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// MultiByteToWideChar(CP_ACP, 0, ...); NUL characters are converted like any other.
std::wstring AnsiToWide(std::string_view text);

}  // namespace qv
