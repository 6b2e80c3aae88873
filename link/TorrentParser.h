// Turns the name of a torrent file, or the display name of a magnet link, into the texts
// the chooser window shows: a cleaned-up name, the title, the release tags, the year and
// the site or release group.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Parses Source (a file path or a still percent-encoded display name). CleanName, Title
// and Tags are always assigned; Year and Site only where a value is found, so the caller
// passes them empty. Never throws for any input.
void ParseTorrentName(std::string_view Source, std::string& CleanName, std::string& Title, std::string& Tags,
                      std::string& Year, std::string& Site);

// Percent-decodes Source, reads the bytes as UTF-8 and converts them to the program's 8-bit
// text (the ANSI code page, UTF-8).
// Bytes that are not UTF-8 give empty text; the result ends before the first NUL.
std::string URLDecodeUTF8ANSI(std::string_view Source);

// Percent-decoding alone: "%" and two hexadecimal digits become that byte; any other "%"
// stays a literal "%".
std::string Src2Utf8(std::string_view Source);

// 1-based position of the last occurrence of Pattern in Text; 0 when there is none or when
// either is empty.
int LastPos(std::string_view Pattern, std::string_view Text);

}  // namespace qv
