#include "platform/NumberText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NumberGrouping, WritesTheLocalesGroupingAsNumberFormatsFieldTakesIt) {
  struct Case {
    const char* grouping;
    unsigned field;
  };
  const Case cases[] = {
      {"3;0", 3},      // 1,234,567
      {"3;2;0", 32},   // 12,34,567
      {"3", 30},       // 1234,567
      {"3;2", 320},    // 12,34,567 and no more groups
      {"0;0", 0},      // no grouping
      {"0", 0},
      {"4;0", 4},
      // what no locale says: groups of three
      {"", 3}, {"3;", 3}, {"33;0", 3}, {"x;0", 3}, {"1;1;1;1;1;1;1;1;1;0", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberGrouping(c.grouping), c.field) << c.grouping;
}

}  // namespace
}  // namespace qv
