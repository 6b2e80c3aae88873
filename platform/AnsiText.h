// Conversion of 16-bit text to the system's ANSI code page.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// On Windows: WideCharToMultiByte(CP_ACP, 0, ..., NULL, NULL), so characters the code page
// lacks become its best-fit or default character. Natively the ANSI code page is
// Windows-1252 with "?" as the default character and no best-fit table.
// NUL characters are converted like any other character.
std::string WideToAnsi(std::u16string_view text);

}  // namespace qv
