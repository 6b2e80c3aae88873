#include "ui/AccessibleText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AccessibleText, CaptionsLoseTheirAcceleratorMarksAsDrawn) {
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {"Play && Download", "Play & Download"},
      {"&Cancel", "Cancel"},
      {"Save && &Quit", "Save & Quit"},
      {"&&&&", "&&"},
      {"ends in &", "ends in "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripAccelerators(c.caption), c.shown) << c.caption;
}

TEST(AccessibleText, PanelNamesJoinTheirLinesAsOneSentence) {
  EXPECT_EQ(JoinedName({"Play & Download", "by Zantrope"}), "Play & Download, by Zantrope");
  // The "by" prefix ends in a blank and one more is put before the client's name.
  EXPECT_EQ(JoinedName({"Download only", "by  another app. Click to select"}),
            "Download only, by another app. Click to select");
  EXPECT_EQ(JoinedName({"  A\r\nwrapped\tname ", "", "2009"}), "A wrapped name, 2009");
  EXPECT_EQ(JoinedName({"", " "}), "");
}

}  // namespace
}  // namespace qv
