/*
 * Checks number parsing, file name splitting, ASCII-only case folding and trimming against fixed
 * inputs. The tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

TEST(StrToInt, ReadsWholeTextsOnly) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  };
  // Leading blanks, a sign and the hex prefixes $, x, X and 0x are accepted, but anything after
  // the digits, even a blank, fails the whole text. $FFFFFFFF fills all 32 bits and reads as -1,
  // while decimal 2147483648 is out of range.
  const Case cases[] = {
      {"2009", true, 2009},     {"  42", true, 42},       {"-7", true, -7},          {"+7", true, 7},
      {"$1F", true, 31},        {"x1f", true, 31},        {"X0409", true, 0x409},    {"0x10", true, 16},
      {"$FFFFFFFF", true, -1},  {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"", false, 0},           {" ", false, 0},           {"12 ", false, 0},
      {"1a", false, 0},         {"$", false, 0},          {"--1", false, 0},         {"$1G", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(TryStrToInt(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_EQ(StrToIntDef("abc", 0), 0);
  try {
    StrToInt("04x9");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'04x9' is not a valid integer value");
  }
}

TEST(FileNameParts, SeparatorsAreBackslashAndColonOnly) {
  EXPECT_EQ(ExtractFileName("C:\\Tools\\my.client.exe"), "my.client.exe");
  // The slash does not separate, so the name begins after the colon.
  EXPECT_EQ(ExtractFileName("magnet:?xt=a/b"), "?xt=a/b");
  EXPECT_EQ(ExtractFileName("plain"), "plain");
  EXPECT_EQ(ExtractFilePath("C:\\Tools\\q.exe"), "C:\\Tools\\");
  // The dot lies before the last backslash, so it belongs to the folder.
  EXPECT_EQ(ExtractFileExt("C:\\a.b\\name"), "");
  EXPECT_EQ(ExtractFileExt("C:\\a\\name.tar.gz"), ".gz");
  EXPECT_EQ(ExtractFileExt(".torrent"), ".torrent");
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLower("MAGNET:\xC9"), "magnet:\xC9");
  EXPECT_EQ(AsciiUpper("x264\xE9"), "X264\xE9");
  EXPECT_TRUE(SameTextAscii("/SiLeNt", "/silent"));
  // The explicit length 8 keeps the trailing NUL in the input; Trim takes it off along with blanks
  // and control characters.
  EXPECT_EQ(Trim(std::string("\x01 a b \x20\0", 8)), "a b");
}

}  // namespace
}  // namespace qv
