// The program's 8-bit text is UTF-8 in both builds: the conversion from 16-bit text gives
// the same bytes natively and under Windows, and cuts never fall inside a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/AnsiText.h"
#include "platform/Utf8Text.h"

namespace qv {
namespace {

TEST(WideToAnsi, GivesUtf8OfEveryCharacter) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"plain", "plain"},
      {u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {u"\u041D\u0430\u0441\u0442\u043E\u044F\u0449\u0438\u0439", "Настоящий"},
      {u"\u9032\u6483\u306E\u5DE8\u4EBA", "進撃の巨人"},
      {u"\U0001F3AC Film", "\xF0\x9F\x8E\xAC Film"},      // a pair of surrogates is one character
      {u"\u0100", "\xC4\x80"},                            // no best fit to a Western letter
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {u"x\xD800y", "x\xEF\xBF\xBDy"},                    // a lone surrogate becomes U+FFFD
      {u"x\xDC00", "x\xEF\xBF\xBD"},
      {u"\xD83C", "\xEF\xBF\xBD"},                         // a pair cut short by the end
      {u"", ""},
  };
  for (const auto& [wide, utf8] : cases) EXPECT_EQ(WideToAnsi(wide), utf8) << utf8;
}

TEST(Utf8Text, CountsAndCutsWholeCharacters) {
  struct Case {
    std::string_view text;
    size_t length;
    size_t prefixOf2;  // bytes of the first two characters
  };
  const Case cases[] = {
      {"abc", 3, 2},
      {"\xC3\xA9t\xC3\xA9", 3, 3},
      {"進撃の", 3, 6},
      {"\xF0\x9F\x8E\xAC\xF0\x9F\x98\x80x", 3, 8},
      {"", 0, 0},
      {"\xE9z", 2, 2},              // a byte that is no UTF-8 is a character of its own
      {"\xC3", 1, 1},               // cut short
      {"\x80\x80", 2, 2},           // stray continuation bytes
      {"\xE2\x82" "A", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Utf8Length(c.text), c.length);
    EXPECT_EQ(Utf8Prefix(c.text, 2).size(), c.prefixOf2);
  }
}

TEST(Utf8Text, BoundaryBeforeNeverSplitsACharacter) {
  const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80";
  const size_t expected[] = {0, 1, 1, 3, 3, 3, 3, 7, 7};
  for (size_t at = 0; at < std::size(expected); ++at) EXPECT_EQ(Utf8BoundaryBefore(text, at), expected[at]) << at;
}

}  // namespace
// What a fixed buffer leaves after cutting "Квор" or an emoji at every byte.
TEST(Utf8Text, CompleteLengthDropsOnlyACharacterCutAtTheEnd) {
  const struct {
    std::string_view text;
    size_t complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xD0", 1},                 // first byte of К
      {"a\xD0\x9A", 3},             // К whole
      {"\xE9\x80", 0},              // two of three bytes of 進
      {"x\xE9\x80\xB2", 4},         // 進 whole
      {"x\xF0\x9F\x8E", 1},         // three of four bytes of 🎬
      {"x\xF0\x9F\x8E\xAC", 5},     // 🎬 whole
      {"x\x80", 2},                 // a stray continuation byte is no cut character
      {"\xFF", 1},                  // no UTF-8 at all: left as it is
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8CompleteLength(c.text), c.complete) << c.text;
}

}  // namespace qv
