/*
 * Provides locale-independent text helpers: ASCII case mapping and comparison, trimming, integer
 * parsing and splitting of file names. The integer functions all go through TryStrToInt and differ
 * only in how they report failure. The file-name functions share one search for the last
 * separator, so path and name joined together give back the original text.
 */
#include "platform/RtlText.h"

#include <algorithm>

#include "platform/Exception.h"

namespace qv {
namespace {

// Upper and lower case lie 32 apart in ASCII. Bytes outside the letters, including those above
// 127, pass through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\:"); }

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // The size test must come first, because std::equal reads as many bytes from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string Trim(std::string_view text) {
  // Without the cast, bytes above 127 would be negative where char is signed, and would be trimmed
  // as blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Leaves the value untouched on failure. Only leading spaces are skipped, so "12 " and a leading
// tab are rejected.
bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix without digits, such as "-" or "0x", is no number.
  if (i >= text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    // The limit is tested after every digit, so the 64-bit sum cannot overflow however long the
    // text is.
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Hexadecimal reads 32 bits unsigned (wrapping to negative); decimal stays within int32.
    if (magnitude > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
  }
  // The loop admits 2147483648 for the sake of "-2147483648"; without a minus sign it is out of
  // range.
  if (!hex && !negative && magnitude > 0x7FFFFFFFull) return false;
  const uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating as unsigned avoids signed overflow at the lowest value. "$FFFFFFFF" gives -1 and
  // "-$10" gives -16.
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

size_t Pos(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty()) return 0;
  const size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string ExtractFileName(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const size_t sep = LastSeparator(path);
  // A dot before the last separator belongs to a folder: "C:\a.b\c" has no extension, while
  // "C:\a.b\c.txt" gives ".txt".
  if (sep != std::string_view::npos && sep > dot) return {};
  return std::string(path.substr(dot));
}

}  // namespace qv
