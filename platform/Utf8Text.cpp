/*
 * Finds character boundaries in UTF-8 text from what each lead byte announces, without validating
 * the text. Counting, taking a prefix and finding the boundary before a position all walk from the
 * start through Utf8NextBoundary, so they agree on malformed text too and cost time in proportion
 * to the bytes walked. Utf8CompleteLength instead looks back from the end, and AppendUtf8 goes the
 * other way, from code point to bytes.
 */
#include "platform/Utf8Text.h"

namespace qv {
namespace {

// How many bytes a lead byte announces; 1 for ASCII and for bytes that start nothing.
size_t SequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF7) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  if (byte >= 0xC0) return 2;
  return 1;
}

}  // namespace

// Moves on by at least one byte while text is left, which is what ends the loops of the callers. A
// broken sequence stops early: in E2 82 41 the lead announces 3 bytes, but 41 continues nothing,
// so the boundary is 2.
size_t Utf8NextBoundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  const size_t announced = SequenceLength(text[at]);
  size_t next = at + 1;
  // Only as many continuation bytes as the lead byte announced, and only those there are.
  while (next < text.size() && next < at + announced && IsUtf8Continuation(text[next])) ++next;
  return next;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at = Utf8NextBoundary(text, at)) ++count;
  return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t characters) {
  size_t at = 0;
  for (; characters > 0 && at < text.size(); --characters) at = Utf8NextBoundary(text, at);
  return text.substr(0, at);
}

// For the bytes 61 C3 A9 62 and position 2 the walk visits 0, 1 and 3; 3 lies beyond, so the
// result is 1, the start of the two-byte character.
size_t Utf8BoundaryBefore(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  size_t boundary = 0;
  for (size_t next = 0; next <= at; next = Utf8NextBoundary(text, next)) {
    boundary = next;
    if (next == text.size()) break;
  }
  return boundary;
}

size_t Utf8CompleteLength(std::string_view text) {
  // Ends up one past the last byte that is no continuation, having stepped back over at most four
  // bytes.
  size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && IsUtf8Continuation(text[lead - 1])) --lead;
  if (lead == 0) return text.size();
  const auto byte = static_cast<unsigned char>(text[lead - 1]);
  const size_t length = byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  // For 61 E2 82 the lead byte at 1 needs 3 bytes and has 2, so 1 is returned and the fragment
  // goes.
  return text.size() - (lead - 1) < length ? lead - 1 : text.size();
}

// Each continuation byte carries six bits, the lead byte the rest: U+20AC becomes E2 82 AC. The
// value is not checked, so callers must pass a valid code point.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace qv
