/*
 * Checks three functions behind the chooser's start with plain values and no window: which text a
 * torrent's name is taken from, when the translate link is shown, and how the download caption is
 * joined. The first two use tables whose loops print the failing input.
 */
#include "ui/ChooserStartup.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// "dn=" counts only directly after "?" or "&". In "magnet:xdn=Not?dn" the first dn follows an x
// and the second has no "=", so the result is empty. Percent codes and plus signs stay as they
// are.
TEST(TorrentNameSource, TakesTheDisplayNameOfAMagnetLinkUnchanged) {
  struct Case {
    const char* link;
    const char* expected;
  };
  const Case cases[] = {
      {"magnet:?xt=urn:btih:0123&dn=Some.Movie.2010&tr=udp%3A%2F%2Fx", "Some.Movie.2010"},
      {"magnet:?xt=urn:btih:0123&dn=Some%20Movie+2010", "Some%20Movie+2010"},  // last parameter
      {"magnet:?xt=a&dn=&tr=b", ""},                                          // empty value
      {"magnet:?xt=a&dn=First&dn=Second", "First"},                            // the first one counts
      {"magnet:?xt=a&tr=x%26dn=No", ""},                                       // encoded: no parameter
      {"magnet:?dn=Leading.Name.2012&xt=urn:btih:1", "Leading.Name.2012"},     // first parameter
      {"magnet:?dn=Only", "Only"},
      {"magnet:?xt=urn:btih:1", ""},                                           // no display name
      {"magnet:", ""},
      {"magnet:xdn=Not?dn", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TorrentNameSource(c.link, true), c.expected) << c.link;
}

// With false as second argument even "&dn=" inside a path is ordinary text.
TEST(TorrentNameSource, TakesAnythingElseWhole) {
  EXPECT_EQ(TorrentNameSource("C:\\dl\\A&dn=B.torrent", false), "C:\\dl\\A&dn=B.torrent");
  EXPECT_EQ(TorrentNameSource("", false), "");
}

// Any non-empty creation date hides the link, even "x". Without one, the language must begin with
// lower-case "en" to hide it, so "EN", "e" and an empty language show it.
TEST(ShowTranslateLink, OnlyWithoutCatalogueAndForLanguagesOtherThanEnglish) {
  struct Case {
    const char* potCreationDate;
    const char* language;
    bool shown;
  };
  const Case cases[] = {
      {"", "de_DE", true},  {"", "de", true},      {"", "en", false},  {"", "en_US", false},
      {"", "EN", true},     {"", "e", true},       {"", "", true},     {"2024-01-01 10:00+0000", "de", false},
      {"x", "en", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowTranslateLink(c.potCreationDate, c.language), c.shown) << c.potCreationDate << "/" << c.language;
}

// The blank is added whatever the prefix holds: "by " gives two in a row, and an empty prefix
// leaves a leading one.
TEST(DownloadByCaption, PutsOneBlankBetweenPrefixAndName) {
  EXPECT_EQ(DownloadByCaption("by ", "Quorvane"), "by  Quorvane");
  EXPECT_EQ(DownloadByCaption("", "x"), " x");
}

}  // namespace
}  // namespace qv
