/*
 * Checks the catalogue reader against a German sample compiled in little and big byte order.
 * Lookups go through whole files and must answer alike for both orders. The damage cases load the
 * little-endian bytes, find their way with WordAt, replace single header or table words with
 * WithWord, and expect FromBytes to throw ECatalogueError. Both helpers are little-endian only, so
 * the big-endian sample serves just for lookups.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/MoCatalog.h"
#include "platform/tests/TranslateTestSupport.h"

namespace qv {
namespace {

std::string SampleFile(const char* byteOrder) {
  return test::BuildFolderFile(std::string("testdata/MoCatalogSample-") + byteOrder + ".mo");
}

// Builds the value from the highest byte down, so the host's byte order does not matter: 1C 00 00
// 00 gives 28. The cast to uint8_t keeps a byte of 0x80 or more from filling the upper bits with
// its sign. The caller must have four bytes at the offset.
uint32_t WordAt(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

// A copy of a little-endian catalogue with one word replaced.
std::string WithWord(std::string bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

TEST(MoCatalog, ReadsMsgfmtCataloguesOfBothByteOrders) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    const MoCatalog catalogue = MoCatalog::FromFile(SampleFile(order));
    EXPECT_EQ(catalogue.Find("Cancel"), "Abbrechen");
    EXPECT_EQ(catalogue.Find("Play && Download"), "Abspielen && Laden");
    EXPECT_EQ(catalogue.Find("Remember my choice"), "Meine Auswahl merken");
    // A plural entry answers for its singular with its first form.
    EXPECT_EQ(catalogue.Find("%d file"), "%d Datei");
    // The plural text is stored behind the singular's NUL, not as a key of its own.
    EXPECT_EQ(catalogue.Find("%d files"), std::nullopt);
    // Its forms by the catalogue's rule, "n != 1".
    EXPECT_EQ(catalogue.FindPlural("%d file", 1), "%d Datei");
    for (const unsigned long n : {0ul, 2ul, 21ul}) EXPECT_EQ(catalogue.FindPlural("%d file", n), "%d Dateien") << n;
    // The rule gives form 1 for a count of 5, but this entry holds a single string.
    EXPECT_EQ(catalogue.FindPlural("Cancel", 5), std::nullopt) << "no second form: the English text serves";
    EXPECT_EQ(catalogue.FindPlural("%d files", 2), std::nullopt);
    // Entries with a context, fuzzy and untranslated ones, and the header are no answers.
    for (const char* message : {"Open", "Close", "Untranslated", "", "cancel"})
      EXPECT_EQ(catalogue.Find(message), std::nullopt) << message;

    // Kept by the build although msgfmt by itself drops it.
    EXPECT_EQ(catalogue.HeaderField("POT-Creation-Date"), "2024-05-06 07:08+0000");
    EXPECT_EQ(catalogue.HeaderField("pot-creation-date"), "2024-05-06 07:08+0000");
    EXPECT_EQ(catalogue.HeaderField("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(catalogue.HeaderField("Report-Msgid-Bugs-To"), "");
    EXPECT_EQ(catalogue.HeaderField("Language"), "de");
  }
}

TEST(MoCatalog, EmptyCatalogueTranslatesNothing) {
  const MoCatalog none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.Find("Cancel"), std::nullopt);
  EXPECT_EQ(none.HeaderField("POT-Creation-Date"), "");
}

TEST(MoCatalog, RejectsEveryTruncation) {
  const std::string bytes = test::CatalogueBytes(SampleFile("little"));
  // The header is seven 32-bit words, 28 bytes, so the cuts below fall both inside it and in what
  // follows.
  ASSERT_GT(bytes.size(), 28u);
  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(MoCatalog::FromBytes(std::string_view(bytes).substr(0, size)), ECatalogueError) << size;
}

TEST(MoCatalog, RejectsDamagedHeadersAndOffsets) {
  const std::string bytes = test::CatalogueBytes(SampleFile("little"));
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  // Byte 12 holds the offset of the originals table, whose entries are a length and then an
  // offset. The length leaves out the closing NUL, so offset plus length is the NUL that noNul
  // overwrites.
  const uint32_t originals = WordAt(bytes, 12);
  const uint32_t firstLength = WordAt(bytes, originals);
  const uint32_t firstOffset = WordAt(bytes, originals + 4);
  std::string noNul = bytes;
  noNul[firstOffset + firstLength] = 'x';

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Several values catch sums done in 32 bits: 0x40000000 hash slots of four bytes come to 2^32,
  // which wraps to 0, and length 0xFFFFFFFF plus offset 2 wraps to 1. A table at size - 4 starts
  // inside the file but has no room for one eight-byte entry.
  const Case cases[] = {
      {"bad magic", WithWord(bytes, 0, 0x950412df)},
      {"major revision 2", WithWord(bytes, 4, 0x00020000)},
      {"string count past the end", WithWord(bytes, 8, 0xFFFFFFFF)},
      {"original table past the end", WithWord(bytes, 12, size - 4)},
      {"translation table past the end", WithWord(bytes, 16, 0xFFFFFFF8)},
      {"hash table past the end", WithWord(bytes, 20, 0x40000000)},
      {"string offset past the end", WithWord(bytes, originals + 4, size)},
      {"string length past the end", WithWord(bytes, originals, size)},
      {"offset and length that wrap in 32 bits", WithWord(WithWord(bytes, originals, 0xFFFFFFFF), originals + 4, 2)},
      {"string without its NUL", noNul},
  };
  for (const Case& c : cases) EXPECT_THROW(MoCatalog::FromBytes(c.bytes), ECatalogueError) << c.what;
}

TEST(MoCatalog, AcceptsKnownRevisionsAndNoHashTable) {
  const std::string bytes = test::CatalogueBytes(SampleFile("little"));
  for (uint32_t revision : {0x00000001u, 0x00010000u, 0x00010001u})
    EXPECT_EQ(MoCatalog::FromBytes(WithWord(bytes, 4, revision)).Find("Cancel"), "Abbrechen") << revision;
  // A hash size of 0 means no hash table, so Find has to work without one.
  EXPECT_EQ(MoCatalog::FromBytes(WithWord(bytes, 20, 0)).Find("Cancel"), "Abbrechen");

  // No strings: both tables empty, at the end of the 28-byte header.
  std::string headerOnly = bytes.substr(0, 28);
  // An empty table may start exactly at the end of the data, here 28.
  for (const auto& [offset, value] : {std::pair{8, 0}, {12, 28}, {16, 28}, {20, 0}})
    headerOnly = WithWord(headerOnly, offset, value);
  EXPECT_TRUE(MoCatalog::FromBytes(headerOnly).Empty());
}

TEST(MoCatalog, MissingFileIsAnErrorOrNone) {
  const std::string missing = test::BuildFolderFile("testdata/no-such-catalogue.mo");
  EXPECT_THROW(MoCatalog::FromFile(missing), ECatalogueError);
  EXPECT_FALSE(MoCatalog::FromFileIfPresent(missing).has_value());
}

}  // namespace
}  // namespace qv
