// Conversion of 16-bit text to the program's 8-bit text: the ANSI code page, which the
// program's manifest makes UTF-8 (Windows 10 1903 and later; older Windows keep theirs).
#pragma once
#include <string>
#include <string_view>

namespace qv {

// On Windows: WideCharToMultiByte(CP_ACP, 0, ..., NULL, NULL), so characters the code page
// lacks become its best-fit or default character. Natively the text is UTF-8, as on the
// Windows that honours the manifest.
// NUL characters are converted like any other character.
std::string WideToAnsi(std::u16string_view text);

}  // namespace qv
