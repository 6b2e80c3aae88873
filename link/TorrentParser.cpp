#include "link/TorrentParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/AnsiText.h"
#include "platform/RtlText.h"

// All texts here are 8-bit text (UTF-8, the program's code page), positions are 1-based
// byte positions, and every search works on bytes. Every token the parse looks for (blanks,
// brackets, separators, digits, tag words) is ASCII, and UTF-8 never puts an ASCII byte
// inside a character, so no cut falls inside one.

namespace qv {
namespace {

using Position = std::ptrdiff_t;

// Upper-case words that mark the start of a name's release tags. "720P" stands twice; only
// which words the table holds matters.
constexpr std::array<std::string_view, 28> kReleaseTags = {
    "XVID", "DVDRIP", "BRRIP",  "BDRIP",     "DVDSCR", "AC3",    "TS",
    "V3",   "HDTV",   "X264",   "TVRIP2DVD", "CAM",    "720P",   "BLURAY",
    "TVRIP", "DTS",   "HDCAM",  "MP3",       "FLAC",   "720P",   "MOV",
    "AVI",  "1080P",  "MKV",    "MP4",       "MPG",    "MPEG",   "480P"};
constexpr size_t kLongestTag = 9;
static_assert(std::all_of(kReleaseTags.begin(), kReleaseTags.end(),
                          [](std::string_view tag) { return tag.size() <= kLongestTag; }));

constexpr std::string_view kTorrentSuffix = ".torrent";

bool IsReleaseTag(std::string_view upperWord) {
  return std::find(kReleaseTags.begin(), kReleaseTags.end(), upperWord) != kReleaseTags.end();
}

Position Length(std::string_view text) { return static_cast<Position>(text.size()); }

// 1-based position of the first occurrence; 0 when none or when either text is empty.
Position Find(std::string_view pattern, std::string_view text) { return static_cast<Position>(Pos(pattern, text)); }

Position FindLast(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty()) return 0;
  const size_t at = text.rfind(pattern);
  return at == std::string_view::npos ? 0 : static_cast<Position>(at) + 1;
}

// Up to count bytes from the 1-based start: a start below 1 counts as 1; a start beyond
// the end or a negative count gives empty text; the count is cut at the end.
std::string Piece(std::string_view text, Position start, Position count) {
  start = std::max<Position>(start, 1);
  if (start > Length(text) || count < 0) return {};
  return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::string PieceToEnd(std::string_view text, Position start) { return Piece(text, start, Length(text)); }

// Does nothing for a start outside the text or a count of 0 or less; the count is cut at
// the end.
void Delete(std::string& text, Position start, Position count) {
  if (start < 1 || start > Length(text) || count <= 0) return;
  text.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

// One left-to-right pass: every non-overlapping occurrence is replaced and the replacement
// is never searched again. Builds the result once, so the cost stays linear.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + pattern.size();
  }
  out.append(text.substr(from));
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Reads UTF-8 the way the names have always been read: a lead byte with bit 0x20 set opens
// a three-byte sequence, any other byte from 0x80 a two-byte one, and the character keeps
// 16 bits. A lead byte F0 to F4 opens a four-byte sequence whose character (an emoji, a rare
// ideograph) becomes its UTF-16 pair. A short or broken sequence anywhere fails the whole
// text (false).
bool DecodeUtf8(std::string_view bytes, std::u16string& wide) {
  wide.clear();
  wide.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      wide.push_back(lead);
      continue;
    }
    const bool fourBytes = lead >= 0xF0 && lead <= 0xF4;
    const size_t further = fourBytes ? 3 : (lead & 0x20) ? 2 : 1;
    uint32_t code = lead & (fourBytes ? 0x07u : 0x3Fu);
    for (size_t k = 0; k < further; ++k) {
      if (i >= bytes.size() || !IsContinuation(static_cast<unsigned char>(bytes[i]))) return false;
      code = (code << 6) | (static_cast<unsigned char>(bytes[i++]) & 0x3Fu);
    }
    if (fourBytes && code >= 0x10000 && code <= 0x10FFFF) {
      wide.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else if (fourBytes) {
      return false;  // an overlong form or beyond U+10FFFF
    } else {
      wide.push_back(static_cast<char16_t>(code & 0xFFFFu));
    }
  }
  return true;
}

// Step 4 of the parse: separators become blanks, except " - " and ". ", which survive by
// way of the "|" markers.
std::string NormaliseSeparators(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kPasses[] = {
      {"_", " "},     {"%20", " "}, {"+", " "},   {" - ", " | "}, {"-", " "},
      {" | ", " - "}, {". ", "| "}, {".", " "},   {"| ", ". "},   {"  ", " "}};
  for (const auto& [pattern, replacement] : kPasses) text = ReplaceAll(text, pattern, replacement);
  return text;
}

// Cuts the first "[" up to the first "]" out of text and gives what stood between them as
// the site. Without a "]" after the "[" the site is empty and the text stays; without a
// "[" the site is left alone.
void CutBracketedSite(std::string& text, std::string& site) {
  const Position open = Find("[", text);
  if (open == 0) return;
  const Position close = Find("]", text);
  site = Piece(text, open + 1, close - open - 1);
  Delete(text, open, close - open + 1);
}

// Position of the blank in front of the earliest tag that stands as a whole word (not at
// the very start); length + 1 when there is none.
Position FirstTagPosition(std::string_view text) {
  Position first = Length(text) + 1;
  const std::string upper = AsciiUpper(text) + " ";
  char word[kLongestTag + 2] = {' '};
  for (std::string_view tag : kReleaseTags) {
    tag.copy(word + 1, kLongestTag);
    word[tag.size() + 1] = ' ';
    const Position at = Find(std::string_view(word, tag.size() + 2), upper);
    if (at > 1) first = std::min(first, at);
  }
  return first;
}

bool IsYear(std::string_view text) {
  const int32_t number = StrToIntDef(text, 0);
  return number > 1917 && number < 2030;
}

}  // namespace

std::string Src2Utf8(std::string_view Source) {
  std::string out;
  out.reserve(Source.size());
  for (size_t i = 0; i < Source.size();) {
    if (Source[i] == '%' && i + 2 < Source.size() && HexValue(Source[i + 1]) >= 0 && HexValue(Source[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(Source[i + 1]) * 16 + HexValue(Source[i + 2])));
      i += 3;
    } else {
      // Any other byte, and a "%" without two hexadecimal digits, is kept as it stands.
      out.push_back(Source[i]);
      i += 1;
    }
  }
  return out;
}

std::string URLDecodeUTF8ANSI(std::string_view Source) {
  std::u16string wide;
  if (!DecodeUtf8(Src2Utf8(Source), wide)) return {};
  // The program's code page is UTF-8 (AnsiText.h): every character arrives as it was.
  std::string ansi = WideToAnsi(wide);
  const size_t nul = ansi.find('\0');
  if (nul != std::string::npos) ansi.resize(nul);
  return ansi;
}

int LastPos(std::string_view Pattern, std::string_view Text) { return static_cast<int>(FindLast(Pattern, Text)); }

void ParseTorrentName(std::string_view Source, std::string& CleanName, std::string& Title, std::string& Tags,
                      std::string& Year, std::string& Site) {
  std::string text = URLDecodeUTF8ANSI(ExtractFileName(Source));
  if (text.size() >= kTorrentSuffix.size() && text.ends_with(kTorrentSuffix)) text.resize(text.size() - kTorrentSuffix.size());
  text = NormaliseSeparators(std::move(text));
  CleanName = text;

  CutBracketedSite(text, Site);

  const Position firstTag = FirstTagPosition(text);
  Tags = ReplaceAll(ReplaceAll(PieceToEnd(text, firstTag), "-", " - "), "  ", " ");
  Title = Piece(text, 1, firstTag);

  // A year in parentheses: only the first "(" of the text counts, even among the tags.
  const Position open = Find("(", text);
  if (open > 0 && open + 5 <= Length(text) && text[static_cast<size_t>(open + 4)] == ')') {
    const std::string year = Piece(text, open + 1, 4);
    if (IsYear(year)) {
      Year = year;
      Delete(Title, open, 6);
    }
  }
  Title = Trim(Title);

  // Otherwise the first four bytes of the title's last word (of a one-word title, which then
  // keeps them).
  if (Year.empty()) {
    const Position blank = FindLast(" ", Title);
    const std::string year = Piece(Title, blank + 1, 4);
    if (IsYear(year)) {
      Year = year;
      Delete(Title, blank, 5);
    }
  }

  // Without a bracketed site, a last word of the tags that is no tag names the group.
  if (Site.empty()) {
    const Position blank = FindLast(" ", Tags);
    const std::string last = PieceToEnd(Tags, blank + 1);
    if (!IsReleaseTag(AsciiUpper(last))) {
      Site = last;
      Delete(Tags, blank, Length(Tags));
    }
  }
  Tags = AsciiUpper(Tags);
}

}  // namespace qv
