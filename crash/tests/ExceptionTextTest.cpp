/*
 * Pins down the text of crash reports: the dialog message, the head lines, pointer formatting and
 * the joined report. Fixed input goes through one function at a time and the result is compared
 * character for character, so a change to the wording, the line order or the CR LF breaks shows up
 * here. The functions share no state, and the tests can run in any order.
 */
#include "crash/ExceptionText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Expected in front of each dialog message. The doubled break at its end leaves an empty line
// before the message itself.
const std::string kExplanation =
    "There was an error during the execution of this program.\r\n"
    "The application might become unstable and even useless.\r\n"
    "It's recommended that you save your work and close this application.\r\n\r\n";

struct MessageCase {
  const char* message;
  const char* shown;
};

TEST(ExceptionText, DialogMessageGetsOneFullStopAndCrLfBreaks) {
  // The stop is decided by the last character alone: "" becomes ".", and a message ending in a
  // break gets its stop on a line of its own.
  const MessageCase cases[] = {
      {"Invalid data type for 'DefaultAssociation'", "Invalid data type for 'DefaultAssociation'."},
      {"Already ends.", "Already ends."},
      {"", "."},
      {"first\nsecond", "first\r\nsecond."},
      {"first\r\nsecond\rthird", "first\r\nsecond\r\nthird."},
      {"ends with break\n", "ends with break\r\n."},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(DialogMessageText(c.message), kExplanation + c.shown) << c.message;
}

TEST(ExceptionText, SplitLinesTreatsEveryBreakAndIgnoresTheLastOne) {
  // CR LF counts as one break, so the six break characters here separate four lines and add no
  // empty ones. Two CR LF pairs in a row do keep the empty line between them.
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(ExceptionText, HeadOfTheApplicationRoute) {
  ExceptionHead head;
  head.dateTime = "15.12.2026 23:59:01";
  head.applicationTitle = "Quorvane";
  head.applicationFile = "C:\\Program Files\\Quorvane\\quorvane.exe";
  head.className = "ERegistryException";
  head.message = "Two\r\nlines";
  head.address = 0x140001A2Bull;
  const std::string dashes(78, '-');
  // The two-line message fills two entries, and the full stop goes after its last line. With
  // threadInfo left empty there is no "Thread:" entry.
  EXPECT_EQ(HeadLines(head), (std::vector<std::string>{
                                 dashes,
                                 "Exception log with detailed tech info. Generated on 15.12.2026 23:59:01.",
                                 "You may send it to the application vendor, helping him to understand what had happened.",
                                 " Application title: Quorvane",
                                 " Application file: C:\\Program Files\\Quorvane\\quorvane.exe",
                                 dashes,
                                 "Exception class: ERegistryException",
                                 "Exception message: Two",
                                 "lines.",
                                 "Exception address: 140001A2B",
                                 dashes,
                             }));
}

TEST(ExceptionText, HeadOfAThreadAndOfAnObjectWithoutMessage) {
  ExceptionHead head;
  head.className = "std::bad_alloc";
  head.address = 0x1234;
  head.threadInfo = "000004D2 [TWorker] \"loader\"";
  const std::vector<std::string> lines = HeadLines(head);
  // The class keeps index 6, so an empty title and file still take up their lines. The thread line
  // follows it directly, as an empty message gets no line, and only one more line comes after.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], "Exception class: std::bad_alloc");
  EXPECT_EQ(lines[7], "Thread: 000004D2 [TWorker] \"loader\"");
}

TEST(ExceptionText, PointerTextHasAtLeastEightUpperCaseDigits) {
  EXPECT_EQ(PointerText(0xab), "000000AB");
  EXPECT_EQ(PointerText(0x7FFE12345678ull), "7FFE12345678");
}

TEST(ExceptionText, ReportTextJoinsMessageEmptyLineAndDetails) {
  EXPECT_EQ(ReportAsText("msg.", {"a", "b"}), "msg.\r\n\r\na\r\nb\r\n");
  // A message that already ends in a break gets one more instead of two, so exactly one empty line
  // precedes the details either way.
  EXPECT_EQ(ReportAsText("msg.\r\n", {"a"}), "msg.\r\n\r\na\r\n");
  EXPECT_EQ(ReportAsText("", {}), "\r\n\r\n");
}

}  // namespace
}  // namespace qv
