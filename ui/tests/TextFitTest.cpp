#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8Text.h"

namespace qv {
namespace {

// Ten pixels a character, whatever its script; "&&" shows as one character.
int TenPerCharacter(std::string_view text) {
  int width = 0;
  for (size_t at = 0; at < text.size(); at = Utf8NextBoundary(text, at)) {
    if (text.substr(at, 2) == "&&") ++at;
    width += 10;
  }
  return width;
}

bool IsWholeUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t next = Utf8NextBoundary(text, at);
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (next - at != expected) return false;
    at = next;
  }
  return true;
}

struct FitCase {
  std::string_view text;
  FitRules rules;
  std::vector<std::string> lines;
  bool clipped;
};

TEST(FitText, LinesAndEllipsis) {
  const FitCase cases[] = {
      // One line: kept when it fits, otherwise as much as fits before an ellipsis, with no
      // blank left in front of it.
      {"Download only", {130, 1, false}, {"Download only"}, false},
      {"mit  anderer App. Zum Wählen klicken", {200, 1, false}, {"mit  anderer App. Z…"}, true},
      {"mit  anderer App. Zum Wählen klicken", {180, 1, false}, {"mit  anderer App.…"}, true},
      {"進撃の巨人進撃の巨人", {55, 1, false}, {"進撃の巨…"}, true},
      {"\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC", {25, 1, false}, {"\xF0\x9F\x8E\xAC…"}, true},
      {"abc", {5, 1, false}, {"…"}, true},  // not even one character fits
      // Word wrap: breaks at blanks, a word wider than a line between characters.
      {"The Quiet Harbor Evening", {100, 5, true}, {"The Quiet", "Harbor", "Evening"}, false},
      {"Настоящий детектив", {100, 5, true}, {"Настоящий", "детектив"}, false},
      {"Supercalifragilistic", {50, 5, true}, {"Super", "calif", "ragil", "istic"}, false},
      {"Line one\r\nLine two", {100, 5, true}, {"Line one", "Line two"}, false},
      // More lines than the place shows: the last one ends with an ellipsis.
      {"The Quiet Harbor Evening Songs", {100, 2, true}, {"The Quiet", "Harbor Ev…"}, true},
      {"Line one\nLine two", {100, 1, true}, {"Line one…"}, true},
      {"", {100, 2, true}, {""}, false},
      // An accelerator mark is never left alone in front of the ellipsis.
      {"Ab&&cdef", {35, 1, false, true}, {"Ab…"}, true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.rules.width));
    const FittedText fitted = FitText(c.text, c.rules, TenPerCharacter);
    EXPECT_EQ(fitted.lines, c.lines);
    EXPECT_EQ(fitted.clipped, c.clipped);
  }
}

TEST(FitText, LongNameFillsThePlaceWithWholeCharacters) {
  // 300 characters in three scripts; every line fits, no character is cut, and the last
  // line shown ends with the ellipsis.
  std::string name;
  const std::string_view words[] = {"Настоящий ", "進撃の巨人 ", "\xF0\x9F\x8E\xAC ", "Harbor "};
  for (size_t i = 0; Utf8Length(name) < 300; ++i) name += words[i % 4];
  name = std::string(Utf8Prefix(name, 300));
  for (int width : {37, 100, 333}) {
    SCOPED_TRACE(width);
    const FittedText fitted = FitText(name, {width, 3, true}, TenPerCharacter);
    ASSERT_EQ(fitted.lines.size(), 3u);
    EXPECT_TRUE(fitted.clipped);
    EXPECT_TRUE(fitted.lines.back().ends_with(kEllipsis));
    for (const std::string& line : fitted.lines) {
      EXPECT_LE(TenPerCharacter(line), std::max(width, 10)) << line;
      EXPECT_TRUE(IsWholeUtf8(line)) << line;
    }
  }
}

}  // namespace
}  // namespace qv
