/*
 * Checks that controls survive EncodeControls followed by DecodeControls field by field, and that
 * DecodeControls throws std::invalid_argument for malformed input. One test compares the decoded
 * list with its source; the other first proves a sample decodes, then feeds in damaged or
 * hand-written variants.
 */
#include "ui/ControlDescription.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv {
namespace {

TEST(ControlDescription, RoundTripsEveryFieldAndAnyText) {
  // Digits, blanks and line breaks inside a text must not be taken for the format's own
  // separators. The last text holds a byte that is not UTF-8 and a NUL; the explicit length 8
  // keeps the NUL and the x after it.
  const std::vector<ControlDescription> controls{
      {101, true, false, false, {16, 24, 610, 97}, "The Quiet Harbor", {20, 30, 200, 33}, "The Quiet Harbor"},
      {116, true, true, true, {-3, -250, 0, 17}, "line\nbreak 7 1 0 \t tab", {-1, -2, 3, 4}, "line\nbr\xE2\x80\xA6"},
      {105, false, false, false, {0, 0, 0, 0}, "", {}, ""},
      {113, true, false, false, {1, 2, 3, 4}, std::string("W\xE4hlen\0x", 8), {1, 2, 3, 4}, "W\xC3\xA4"},
  };
  const std::vector<ControlDescription> decoded = DecodeControls(EncodeControls(controls));
  ASSERT_EQ(decoded.size(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(decoded[i].id, controls[i].id);
    EXPECT_EQ(decoded[i].visible, controls[i].visible);
    EXPECT_EQ(decoded[i].focused, controls[i].focused);
    EXPECT_EQ(decoded[i].checked, controls[i].checked);
    EXPECT_EQ(decoded[i].bounds, controls[i].bounds);
    EXPECT_EQ(decoded[i].text, controls[i].text);
    EXPECT_EQ(decoded[i].textBounds, controls[i].textBounds);
    EXPECT_EQ(decoded[i].shownText, controls[i].shownText);
  }
  EXPECT_TRUE(DecodeControls("").empty());
}

TEST(ControlDescription, RejectsWhatItDidNotMake) {
  const std::string good = EncodeControls({{101, true, false, false, {1, 2, 3, 4}, "abc", {1, 2, 3, 4}, "a"}});
  ASSERT_EQ(DecodeControls(good).size(), 1u);
  // Besides the cut and extended encodings, each literal spoils one thing: a flag of 2, a letter
  // as id, or 99, 9 or -1 in the two numbers before the text.
  for (const std::string& bad : {good.substr(0, good.size() - 1), good.substr(0, 5),
                                 std::string("101 2 0 0 1 2 3 4 0 0 0 0 0 0 \n"), std::string("x 1 0 0 1 2 3 4 0 0 0 0 0 0 \n"),
                                 std::string("101 1 0 0 1 2 3 4 0 0 0 0 99 0 abc\n"),
                                 std::string("101 1 0 0 1 2 3 4 0 0 0 0 3 9 abc\n"),
                                 std::string("101 1 0 0 1 2 3 4 0 0 0 0 -1 0 abc\n"), good + "junk"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeControls(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace qv
