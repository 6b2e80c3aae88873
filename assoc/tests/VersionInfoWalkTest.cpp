// The walk over version resource bytes, built here block by block.
#include <gtest/gtest.h>

#include <functional>

#include "assoc/tests/VersionInfoFixtures.h"
#include "assoc/uVersionInfo.h"
#include "platform/Exception.h"

namespace qv {
namespace {

using test::StringEntry;
using test::StringFileInfo;
using test::StringTable;
using test::VarFileInfo;
using test::VersionBlock;
using test::VersionRoot;

// A well-formed resource that the damage cases start from. They reach into it by position:
// children[0] is the string block and children[0].children[0] its table, so the order here matters
// to them.
VersionBlock Typical() {
  return VersionRoot({StringFileInfo({StringTable(u"040904B0", {StringEntry(u"CompanyName", u"Velmarc"),
                                                               StringEntry(u"FileDescription", u"Client \u00e9")})}),
                      VarFileInfo({0x04B00409})});
}

TEST(VersionInfoWalk, ReadsStringsTranslationsAndFixedInfo) {
  const std::vector<uint8_t> bytes = Typical().Encode();
  TVersionInfo info(bytes);
  ASSERT_TRUE(info.GetInfo());
  const auto& strings = info.GetStrings();
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].first, "CompanyName");
  EXPECT_EQ(strings[1].first, "FileDescription");
  EXPECT_EQ(strings[1].second.Value, "Client \xC3\xA9");
  // The table key supplies both numbers: of "040904B0", the first four hex digits are the language
  // and the last four the code page.
  EXPECT_EQ(strings[1].second.Language, 0x0409);
  EXPECT_EQ(strings[1].second.CodePage, 0x04B0);
  EXPECT_EQ(info.GetTranslations(), std::vector<uint32_t>{0x04B00409});
  // An offset from the start of the resource: 6 header bytes plus 32 for the 15-letter key and its
  // NUL make 38, padded to 40.
  EXPECT_EQ(info.GetFixedInfo(), std::optional<size_t>(40));
  std::string value;
  info.GetKeyValue("filedescription", value);
  EXPECT_EQ(value, "Client \xC3\xA9");
}

TEST(VersionInfoWalk, KeepsOnlyTheLastStringTableAndTheLastVarBlock) {
  VersionBlock vars = VarFileInfo({0x04B00409});
  vars.children.push_back(vars.children[0]);
  // Read as a little-endian 32-bit number, these bytes give 0x040704E4, which differs from the
  // first block's value and so shows which one survived. The copied block keeps its value length
  // of 4.
  vars.children[1].value = {0xE4, 0x04, 0x07, 0x04};
  const std::vector<uint8_t> bytes =
      VersionRoot({StringFileInfo({StringTable(u"040904B0", {StringEntry(u"FileDescription", u"First")}),
                                   StringTable(u"040704e4", {StringEntry(u"CompanyName", u"Zweite")})}),
                   vars})
          .Encode();
  TVersionInfo info(bytes);
  ASSERT_TRUE(info.GetInfo());
  // The second table replaces the strings of the first instead of adding to them, so
  // FileDescription is gone although it was read. The lowercase "e4" in the key must parse as
  // well.
  ASSERT_EQ(info.GetStrings().size(), 1u);
  EXPECT_EQ(info.GetStrings()[0].first, "CompanyName");
  EXPECT_EQ(info.GetStrings()[0].second.Language, 0x0407);
  EXPECT_EQ(info.GetStrings()[0].second.CodePage, 0x04E4);
  EXPECT_EQ(info.GetTranslations(), std::vector<uint32_t>{0x040704E4});
  std::string value;
  EXPECT_THROW(info.GetKeyValue("FileDescription", value), Exception);
}

TEST(VersionInfoWalk, AnotherRootChildEndsTheWalkAsSuccess) {
  const std::vector<uint8_t> bytes =
      VersionRoot({VersionBlock(u"Other"), Typical().children[0]}, 0).Encode();
  // A valid string block follows the unknown one, so an empty list shows that the walk stopped
  // there and did not skip ahead. The signature argument of 0 leaves the root without a value,
  // hence no fixed information.
  TVersionInfo info(bytes);
  EXPECT_TRUE(info.GetInfo());
  EXPECT_TRUE(info.GetStrings().empty());
  EXPECT_FALSE(info.GetFixedInfo().has_value());
}

TEST(VersionInfoWalk, EmptyValuesAndLengthsEndingInHeaderPaddingGiveEmptyText) {
  VersionBlock empty(u"FileDescription");  // header of 38 bytes, padded to 40
  // The value would start at 40, past the block's own end at 38. That must count as empty text,
  // not as damage, and the next entry is still found at 40.
  empty.length = 38;
  // The other form of empty: a value one character long that holds just the NUL.
  VersionBlock emptyWithNul = StringEntry(u"Comments", u"");
  const std::vector<uint8_t> bytes =
      VersionRoot({StringFileInfo({StringTable(
                      u"040904B0", {empty, emptyWithNul, StringEntry(u"CompanyName", u"Velmarc")})})})
          .Encode();
  TVersionInfo info(bytes);
  ASSERT_TRUE(info.GetInfo());
  ASSERT_EQ(info.GetStrings().size(), 3u);
  EXPECT_EQ(info.GetStrings()[0].second.Value, "");
  EXPECT_EQ(info.GetStrings()[1].second.Value, "");
  EXPECT_EQ(info.GetStrings()[2].second.Value, "Velmarc");
}

TEST(VersionInfoWalk, LookupTakesTheFirstEntryOfTheNameInAnyLetterCase) {
  const std::vector<uint8_t> bytes =
      VersionRoot({StringFileInfo({StringTable(u"040904B0", {StringEntry(u"FILEDESCRIPTION", u"Upper"),
                                                            StringEntry(u"FileDescription", u"Exact")})})})
          .Encode();
  TVersionInfo info(bytes);
  // The first entry wins even though the second matches the letter case exactly.
  std::string value = "unchanged";
  info.GetKeyValue("FileDescription", value);
  EXPECT_EQ(value, "Upper");
  try {
    // The name asked for lacks the final letter, so a comparison that stopped at the shorter
    // length would wrongly match.
    info.GetKeyValue("FileDescriptio", value);
    FAIL() << "a prefix of a key matched";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Key not found");
  }
}

TEST(VersionInfoWalk, KeyComparisonFoldsLettersAsThePlatformDoes) {
  const std::vector<uint8_t> bytes =
      VersionRoot({StringFileInfo({StringTable(u"040904B0", {StringEntry(u"\u00c9dition", u"x")})})}).Encode();
  TVersionInfo info(bytes);
  std::string value;
#ifdef _WIN32
  // The literal is split because D is a hex digit and would otherwise be taken into the \xA9
  // escape.
  info.GetKeyValue("\xC3\xA9" "DITION", value);  // the system's comparison folds accented letters too
  EXPECT_EQ(value, "x");
#else
  EXPECT_THROW(info.GetKeyValue("\xC3\xA9" "DITION", value), Exception);  // natively ASCII letters only
  // Here the accented letter has exactly the stored bytes, and only the ASCII letters after it
  // differ in case.
  info.GetKeyValue("\xC3\x89" "DITION", value);
  EXPECT_EQ(value, "x");
#endif
}

struct BadCase {
  const char* label;
  std::function<std::vector<uint8_t>()> bytes;
  const char* message;
};

// Takes the root by value, so the override does not touch the caller's block. Only the root's
// stated length changes; the encoded bytes stay complete.
std::vector<uint8_t> WithRootLength(VersionBlock root, uint16_t length) {
  root.length = length;
  return root.Encode();
}

// Every damaged resource fails the walk with its message and never reads outside the bytes
// (the sanitizers of the native build watch the reads).
TEST(VersionInfoWalk, DamagedResourcesFailTheWalk) {
  // The last three cases show how a table key is parsed: each half gets a "$" prefix and is
  // converted by itself, language first. "0409" therefore leaves an empty code page and the
  // message quotes a bare "$". Signs are refused, and the key is checked even when the table has
  // no entries.
  const BadCase cases[] = {
      {"fewer bytes than a header", [] { return std::vector<uint8_t>{0x20, 0, 0, 0}; }, "Invalid version resource"},
      {"root longer than the resource",
       [] {
         auto bytes = Typical().Encode();
         // The root's length field was written before the cut, so it now claims four bytes more
         // than there are.
         bytes.resize(bytes.size() - 4);
         return bytes;
       },
       "Invalid version resource"},
      {"root key without NUL",
       [] { return std::vector<uint8_t>{10, 0, 0, 0, 0, 0, 'V', 0, 'S', 0}; }, "Invalid version resource"},
      {"bad signature", [] { return VersionRoot({}, 0xFEEF04BE).Encode(); }, "Invalid version resource"},
      {"fixed info longer than the root",
       [] {
         VersionBlock root = VersionRoot({});
         // The root's value length counts bytes; 200 is far more than the 52 that follow the
         // header.
         root.valueLength = 200;
         return root.Encode();
       },
       "Invalid version resource"},
      {"child running past the root",
       [] {
         VersionBlock root = Typical();
         auto bytes = root.Encode();
         // The last child now ends 8 bytes beyond the root's stated end. Its bytes do exist, so it
         // is the parent's limit that must stop the walk, not the end of the buffer.
         return WithRootLength(root, static_cast<uint16_t>(bytes.size() - 8));
       },
       "Invalid version resource"},
      {"string running past its table",
       [] {
         VersionBlock root = Typical();
         // The table header takes 24 bytes and the first string's padded header 32, so the table
         // ends just where the text "Velmarc" begins.
         root.children[0].children[0].length = 24 + 32;  // the table, cut inside its first string
         return root.Encode();
       },
       "Invalid version resource"},
      {"value text without NUL in its block",
       [] {
         VersionBlock entry = StringEntry(u"FileDescription", u"Client");
         // Without its NUL the entry is 52 bytes long and needs no padding, so the next block's
         // nonzero length follows directly. A search for the NUL that ignored the block's end
         // would run on into that block.
         entry.value.resize(entry.value.size() - 2);
         VersionBlock root =
             VersionRoot({StringFileInfo({StringTable(u"040904B0", {entry})}), VarFileInfo({0x04B00409})});
         return root.Encode();
       },
       "Invalid version resource"},
      {"zero-length child",
       [] {
         VersionBlock child(u"StringFileInfo");
         // A walk that advanced by this length would stay on the same child forever.
         child.length = 0;
         return VersionRoot({child}).Encode();
       },
       "Invalid version resource"},
      {"translation of three bytes",
       [] {
         VersionBlock vars = VarFileInfo({0x04B00409});
         // The value length still says 4, but the block ends after three bytes, short of one whole
         // translation.
         vars.children[0].value.resize(3);
         return VersionRoot({vars}).Encode();
       },
       "Invalid version resource"},
      {"table key not hexadecimal",
       [] { return VersionRoot({StringFileInfo({StringTable(u"04O904B0", {})})}).Encode(); },
       "'$04O9' is not a valid integer value"},
      {"table key without code page",
       [] { return VersionRoot({StringFileInfo({StringTable(u"0409", {})})}).Encode(); },
       "'$' is not a valid integer value"},
      {"table key with a sign", [] { return VersionRoot({StringFileInfo({StringTable(u"-409+4B0", {})})}).Encode(); },
       "'$-409' is not a valid integer value"},
  };
  for (const BadCase& c : cases) {
    const std::vector<uint8_t> bytes = c.bytes();
    // Two readers are needed because a failed walk stays failed: GetInfo reports the failure as
    // false on the first, and Walk raises the message on the second.
    TVersionInfo info(bytes);
    EXPECT_FALSE(info.GetInfo()) << c.label;
    TVersionInfo again(bytes);
    try {
      again.Walk();
      ADD_FAILURE() << c.label << ": walk succeeded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.label;
    }
  }
}

TEST(VersionInfoWalk, TableKeyErrorIsAConversionError) {
  const std::vector<uint8_t> bytes = VersionRoot({StringFileInfo({StringTable(u"xyz", {})})}).Encode();
  TVersionInfo info(bytes);
  // The table of damaged cases catches the general Exception, so the specific type is checked
  // here.
  EXPECT_THROW(info.Walk(), EConvertError);
}

TEST(VersionInfoWalk, AFailedWalkKeepsWhatItReadAndStaysFailed) {
  VersionBlock root = VersionRoot(
      {StringFileInfo({StringTable(u"040904B0", {StringEntry(u"FileDescription", u"Read"),
                                                StringEntry(u"CompanyName", u"Velmarc")})})});
  // The first string takes 50 bytes, padded to 52, so the second starts at 76 in the table; the
  // end at 84 falls 8 bytes into it.
  root.children[0].children[0].length = 24 + 40 + 16 + 4;  // ends inside the second string
  const std::vector<uint8_t> bytes = root.Encode();
  TVersionInfo info(bytes);
  EXPECT_FALSE(info.GetInfo());
  ASSERT_EQ(info.GetStrings().size(), 1u);
  EXPECT_EQ(info.GetStrings()[0].second.Value, "Read");
  EXPECT_TRUE(info.GetFixedInfo().has_value());
  // A failed walk is not turned into success by asking again.
  EXPECT_FALSE(info.GetInfo());
  std::string value;
  // The entry is in the list, yet the lookup refuses to answer from an incomplete walk.
  EXPECT_THROW(info.GetKeyValue("FileDescription", value), Exception);
}

TEST(VersionInfoWalk, NoBytesIsNoResource) {
  try {
    // Empty input is refused by the constructor itself, whereas a resource too short for a header
    // is accepted there and fails in the walk.
    TVersionInfo info(std::span<const uint8_t>{});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unable to load version info resource");
  }
}

}  // namespace
}  // namespace qv
