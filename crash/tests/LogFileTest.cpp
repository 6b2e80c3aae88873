/*
 * Pins down the exact bytes of a log entry: a prefix chosen by the file's state, a three-line
 * stamp box, then the report with trailing blanks trimmed. Expected text is built from kStamp, so
 * the box layout is stated once. The text converter is passed in, and Same keeps encoding out of
 * the tests about layout.
 */
#include "crash/LogFile.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::string Same(std::string_view text) { return std::string(text); }

// Windows-1252 to UTF-8, enough for the letters these tests use.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low six into the next.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const std::string kBorder(78, '=');
// The middle line is 2 + 19 + 55 + 2 = 78 characters.
const std::string kStamp = kBorder + "\r\n= 15.12.2026 23:59:01" + std::string(74 - 19, ' ') + " =\r\n" + kBorder + "\r\n";

TEST(LogFile, StampLineIsPaddedToTheReportWidth) {
  const std::string stamp = LogStampLine("15.12.2026 23:59:01");
  EXPECT_EQ(stamp + "\r\n", kStamp);
  // The first border and its line break take 80 bytes, so the middle line starts at offset 80.
  EXPECT_EQ(stamp.find("\r\n", 80) - 80, 78u);  // the middle line is as wide as the borders
}

TEST(LogFile, EntryBytesForEachStateOfTheFile) {
  const std::string report = "Message.\r\n\r\nline one   \r\n  \r\nlast\t\r\n";
  const std::string body = "Message.\r\n\r\nline one\r\n\r\nlast\r\n";
  EXPECT_EQ(LogEntryBytes(LogFileState::Created, "15.12.2026 23:59:01", report, Same),
            "\xEF\xBB\xBF" + kStamp + body);
  EXPECT_EQ(LogEntryBytes(LogFileState::ExistingEmpty, "15.12.2026 23:59:01", report, Same), kStamp + body);
  EXPECT_EQ(LogEntryBytes(LogFileState::ExistingWithText, "15.12.2026 23:59:01", report, Same),
            "\r\n" + kStamp + body);
}

TEST(LogFile, ReportTextIsConvertedToUtf8LineByLine) {
  const std::string bytes = LogEntryBytes(LogFileState::ExistingEmpty, "x", "Caf\xE9 \r\n", Latin1ToUtf8);
  EXPECT_EQ(bytes.substr(bytes.size() - 7), "Caf\xC3\xA9\r\n");
}

TEST(LogFile, StampWidthCountsCharacters) {
  // A locale's date text in another script: the closing "=" stays in column 78.
  const std::string stamp = LogStampLine("16 дек. 2026 г. 09:00:01");
  const std::string middle = stamp.substr(80, stamp.find("\r\n", 80) - 80);
  // The date has 24 characters but 28 bytes, so padding by bytes would come out four spaces short.
  EXPECT_EQ(middle, "= 16 дек. 2026 г. 09:00:01" + std::string(74 - 24, ' ') + " =");
}

TEST(LogFile, LongDateTextIsNotCut) {
  const std::string longText(80, 'd');
  EXPECT_NE(LogStampLine(longText).find("= " + longText + " ="), std::string::npos);
}

}  // namespace
}  // namespace qv
