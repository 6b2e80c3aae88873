// Characters of the program's 8-bit text, which is UTF-8: counting them and cutting between
// them, so that no cut falls inside a character. Bytes that are no UTF-8 count one each.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// True when the byte continues a character (10xxxxxx) rather than starting one.
inline bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The number of characters.
size_t Utf8Length(std::string_view text);
// The first `characters` characters (all of the text when it has fewer).
std::string_view Utf8Prefix(std::string_view text, size_t characters);
// The byte position of the character boundary at or before `at` (clamped to the text).
size_t Utf8BoundaryBefore(std::string_view text, size_t at);
// The byte position of the boundary after the character that starts at `at`.
size_t Utf8NextBoundary(std::string_view text, size_t at);
// The length of the text without a character cut off at its end (a lead byte whose
// continuation bytes are missing), as a fixed-size buffer leaves it.
size_t Utf8CompleteLength(std::string_view text);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace qv
