/*
 * Checks that PluralRule turns a catalogue's Plural-Forms header into a number of forms and a form
 * for each count. Well-formed headers must follow their own expression; ones that cannot be read
 * must act as two forms with n != 1. A form outside the declared number becomes form 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PluralForms.h"

namespace qv {
namespace {

// The rules of the catalogues' languages, as their Plural-Forms headers write them, and the
// form each count takes.
TEST(PluralRule, TheRulesOfTheCataloguesLanguages) {
  struct Case {
    const char* language;
    const char* header;
    unsigned long forms;
    std::vector<std::pair<unsigned long, unsigned long>> counts;  // n, form
  };
  // In the Russian rule 22 takes form 1, as 22%10 is 2 and 22%100 is at least 20, while 12 fails
  // that range and takes form 2. In the last row 4 gives 4/10+4%3 = 1, so form 1, and 10 gives 1+1
  // = 2, so form 2.
  const Case cases[] = {
      {"de", "nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
      {"fr", "nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}}},
      {"ja", "nplurals=1; plural=0;", 1, {{0, 0}, {1, 0}, {7, 0}}},
      {"ru",
       "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       3, {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {25, 2}, {111, 2}, {0, 2}}},
      {"pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
       {{1, 0}, {2, 1}, {5, 2}, {12, 2}, {22, 1}, {21, 2}}},
      {"tr", "nplurals=2; plural=(n != 1);", 2, {{1, 0}, {3, 1}}},
      {"blanks and line breaks", "nplurals = 2 ;\n plural = ( n != 1 ) ;", 2, {{1, 0}, {2, 1}}},
      {"! and arithmetic", "nplurals=3; plural=!(n*2-2) ? 0 : n/10+n%3 == 1 ? 1 : 2;", 3, {{1, 0}, {4, 1}, {7, 1}, {10, 2}, {5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const PluralRule rule = PluralRule::Parse(c.header);
    EXPECT_EQ(rule.FormCount(), c.forms);
    for (const auto& [n, form] : c.counts) EXPECT_EQ(rule.FormFor(n), form) << "n = " << n;
  }
}

// A header this reader does not understand, or one made to exhaust it, gives English's rule.
TEST(PluralRule, AnythingElseFallsBackToEnglish) {
  // The brackets balance, so it is the depth that must be refused: a parser that recurses per
  // bracket could run out of stack.
  std::string deep = "nplurals=2; plural=";
  for (int i = 0; i < 100000; ++i) deep += "(";
  deep += "n";
  for (int i = 0; i < 100000; ++i) deep += ")";
  std::string chain = "nplurals=2; plural=n";
  for (int i = 0; i < 100000; ++i) chain += "+n";
  std::string bangs = "nplurals=2; plural=";
  // An even number of negations would mean n != 0 and give form 1 for a count of 1; the fallback
  // gives 0.
  for (int i = 0; i < 100000; ++i) bangs += "!";
  bangs += "n;";
  for (const std::string& header :
       {std::string(), std::string("nplurals=2;"), std::string("plural=n!=1;"), std::string("nplurals=x; plural=0;"),
        std::string("nplurals=0; plural=0;"), std::string("nplurals=2; plural=n !! 1;"), std::string("nplurals=2; plural=(n;"),
        std::string("nplurals=2; plural=n = 1;"), std::string("nplurals=2; plural=n & 1;"), deep, chain, bangs}) {
    SCOPED_TRACE(header.substr(0, 40));
    const PluralRule rule = PluralRule::Parse(header);
    EXPECT_EQ(rule.FormCount(), 2u);
    EXPECT_EQ(rule.FormFor(1), 0u);
    EXPECT_EQ(rule.FormFor(2), 1u);
    // Zero tells the fallback from the French rule, n > 1, which would give form 0.
    EXPECT_EQ(rule.FormFor(0), 1u);
  }
  // A form past the count of forms is the first one.
  EXPECT_EQ(PluralRule::Parse("nplurals=2; plural=n;").FormFor(5), 0u);
  // The fallback would give form 1 for 5, so 0 shows that the header's own rule is still in use.
  EXPECT_EQ(PluralRule::Parse("nplurals=2; plural=n%0;").FormFor(5), 0u) << "no division by zero";
}

}  // namespace
}  // namespace qv
