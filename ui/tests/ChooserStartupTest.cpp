/*
 * Checks, with tables of cases, the decisions behind the chooser: which name and size line to
 * show, which action gets the focus, whether the translate link appears and which download client
 * is offered. The functions under test take plain values and return their answer, so a case is its
 * arguments plus the expected result. What a torrent file holds is handed over as a summary built
 * by Read or Unread, and no file is parsed for it; an empty optional stands for contents that were
 * not read. Only the client test needs surroundings, and it builds a fresh registry and shell for
 * each case.
 */
#include "ui/ChooserStartup.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "link/TorrentParser.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv {
namespace {

// The value comes back still percent-encoded: "Some%20Movie+2010" keeps both its "%20" and its
// "+". A caller that wants readable text has to decode it afterwards.
TEST(TorrentNameSource, TakesTheDisplayNameOfAMagnetLinkUnchanged) {
  struct Case {
    const char* link;
    const char* expected;
  };
  // A display name counts only where "dn=" directly follows "?" or "&". In "magnet:xdn=Not?dn" the
  // first "dn=" follows an "x" and the last "dn" has no "=", so the result is empty. An empty
  // value and a missing parameter give the same empty string.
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
  // The link is streamed into the failure message because this loop sets no trace; without it a
  // failing row could not be told from the others.
  for (const Case& c : cases) EXPECT_EQ(TorrentNameSource(c.link, true), c.expected) << c.link;
}

// The flag decides, not the text: with false, even a path that contains "&dn=" is returned whole,
// and an empty argument stays empty.
TEST(TorrentNameSource, TakesAnythingElseWhole) {
  EXPECT_EQ(TorrentNameSource("C:\\dl\\A&dn=B.torrent", false), "C:\\dl\\A&dn=B.torrent");
  EXPECT_EQ(TorrentNameSource("", false), "");
}

// --- what the torrent file holds -----------------------------------------------------------

TorrentSummary Read(std::string name, uint64_t total, uint64_t files, uint64_t playable) {
  // The braces fill the summary in the order of its fields, so status, name, total bytes, file
  // count and playable count must keep that order. Three neighbours share one integer type, and
  // swapping them would still compile.
  return {TorrentStatus::Ok, std::move(name), total, files, playable};
}
// Sets the status alone and leaves the name and the counts at their defaults, as a torrent that
// could not be read has none to give.
TorrentSummary Unread(TorrentStatus status) {
  TorrentSummary summary;
  summary.status = status;
  return summary;
}

// The parse decodes its source and keeps what follows the last "\" or ":": the source gives
// it the name back whole, and nothing but those three characters is encoded.
TEST(OwnNameParseSource, GivesTheParseBackTheNameWhole) {
  struct Case {
    const char* name;
    const char* source;
  };
  // The percent sign has to be encoded along with the two separators. "%41%zz%" becomes
  // "%2541%25zz%25", and decoding turns each "%25" back into "%", which restores the text; left as
  // it was, "%41" would decode to "A".
  const Case cases[] = {
      {"Plain.Name.2010", "Plain.Name.2010"},
      {"100% Pure", "100%25 Pure"},
      {"%41%zz%", "%2541%25zz%25"},  // escapes and broken escapes stay text
      {"AC\\DC Live", "AC%5CDC Live"},
      {"Film: Part 2", "Film%3A Part 2"},
      {"C:\\Films\\x", "C%3A%5CFilms%5Cx"},
      {"a+b&c=d?e#f/g", "a+b&c=d?e#f/g"},  // "+" is no blank to the decoding
      {"Настоящий детектив 進撃の巨人 ð¬", "Настоящий детектив 進撃の巨人 ð¬"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = OwnNameParseSource(c.name);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(source.find_first_of("\\:"), std::string::npos) << "the parse would cut there";
    // Decoding must undo the encoding exactly, so this compares with the original name and not
    // with the expected source.
    EXPECT_EQ(URLDecodeUTF8ANSI(source), c.name);
  }
  // Through the whole parse: the name as the big label shows it, a ":" and a "%" in it.
  std::string cleanName, title, tags, year, site;
  // With a bare colon the parse would keep only what follows it and lose "Rock". Encoded as "%3A"
  // it passes the cut and is a colon again in the result, while the year is still split off from
  // the title.
  ParseTorrentName(OwnNameParseSource("Rock: 100% Live (2011) FLAC"), cleanName, title, tags, year, site);
  EXPECT_EQ(cleanName, "Rock: 100% Live (2011) FLAC");
  EXPECT_EQ(title, "Rock: 100% Live");
  EXPECT_EQ(year, "2011");
}

TEST(ChooserShownName, ATorrentThatReadsIsNamedByItsOwnNameAndKeepsTheSiteOfItsFileName) {
  // The fields are clean name, title, tags, year and site. The expected tags are in upper case and
  // start with a blank, and the dots and the hyphen of the release name have become blanks in the
  // clean name.
  const ShownName film{"The Quiet Harbor 2009 DVDRip XviD QRTZ", "The Quiet Harbor", " DVDRIP XVID", "2009", "QRTZ"};
  const ShownName download{"download", "download", "", "", ""};
  const ShownName tracker{"[rutracker org] t6143247", "t6143247", "", "", "rutracker org"};
  struct Case {
    const char* label;
    std::string argument;
    bool isMagnet;
    std::optional<TorrentSummary> contents;
    ShownName shown;
  };
  // This file name carries no year, tags or site, so any of these in a result must come from the
  // torrent's own name.
  const std::string downloaded = "C:\\Users\\me\\Downloads\\download.torrent";
  const std::string tagged = "C:\\Users\\me\\Downloads\\[rutracker.org].t6143247.torrent";
  // The own name wins when the status is Ok and it holds more than blanks; the file name then
  // lends only its site, and only if the own name has none. With any other status, or no contents,
  // the file name supplies everything. For a magnet link the summary named "Other" must leave no
  // mark on the result.
  const Case cases[] = {
      {"its own name", downloaded, false, Read("The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ", 1, 1, 1), film},
      {"the file's site when its own name has none", tagged, false, Read("Lantern Nights (1998) BRRip 720p", 1, 1, 1),
       {"Lantern Nights (1998) BRRip 720p", "Lantern Nights", " BRRIP 720P", "1998", "rutracker org"}},
      {"its own site first", tagged, false, Read("[Hollowreed] Lantern Nights", 1, 1, 1),
       {"[Hollowreed] Lantern Nights", "Lantern Nights", "", "", "Hollowreed"}},
      {"a colon in its own name", downloaded, false, Read("Blue Fields: Evening Songs 2011 FLAC", 1, 3, 3),
       {"Blue Fields: Evening Songs 2011 FLAC", "Blue Fields: Evening Songs", " FLAC", "2011", ""}},
      {"an own name of blanks", downloaded, false, Read("   ", 1, 1, 1), download},
      {"no torrent", tagged, false, Unread(TorrentStatus::Malformed), tracker},
      {"missing", downloaded, false, Unread(TorrentStatus::Missing), download},
      {"unreadable", downloaded, false, Unread(TorrentStatus::Unreadable), download},
      {"too large", downloaded, false, Unread(TorrentStatus::TooLarge), download},
      {"not read", downloaded, false, std::nullopt, download},
      {"a magnet link's display name", "magnet:?xt=urn:btih:1&dn=The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ", true,
       Read("Other", 1, 1, 1), film},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ShownName shown = ChooserShownName(c.argument, c.isMagnet, c.contents);
    EXPECT_EQ(shown.cleanName, c.shown.cleanName);
    EXPECT_EQ(shown.title, c.shown.title);
    EXPECT_EQ(shown.tags, c.shown.tags);
    EXPECT_EQ(shown.year, c.shown.year);
    EXPECT_EQ(shown.site, c.shown.site);
  }
}

TEST(ChooserSizeLine, SaysTheSizeAndTheFilesOrThatTheFileIsNoTorrent) {
  const NumberText byteSize = [](uint64_t n) { return "<" + std::to_string(n) + " B>"; };
  const NumberText count = [](uint64_t n) { return "#" + std::to_string(n); };
  const std::string torrent = "C:\\dl\\download.torrent";
  struct Case {
    const char* label;
    std::string argument;
    bool isMagnet;
    std::optional<TorrentSummary> contents;
    SizeLine line;
  };
  // Only Malformed gives a warning; the other failures and unread contents give an empty line. The
  // wording is singular for exactly one file, so 0 and 3 both take "files". The size 4697620480 is
  // above 4294967295 and would be wrong if it passed through 32 bits. A magnet length must be a
  // number throughout: "12k" gives nothing, not 12.
  const Case cases[] = {
      {"three files", torrent, false, Read("x", 4697620480u, 3, 1), {"<4697620480 B>, #3 files", false}},
      {"one file", torrent, false, Read("x", 734003200, 1, 1), {"<734003200 B>, #1 file", false}},
      {"no files", torrent, false, Read("x", 0, 0, 0), {"<0 B>, #0 files", false}},
      {"no torrent", torrent, false, Unread(TorrentStatus::Malformed), {"This file is not a torrent.", true}},
      {"missing", torrent, false, Unread(TorrentStatus::Missing), {}},
      {"too large", torrent, false, Unread(TorrentStatus::TooLarge), {}},
      {"unreadable", torrent, false, Unread(TorrentStatus::Unreadable), {}},
      {"not read", torrent, false, std::nullopt, {}},
      {"a magnet link's exact length", "magnet:?xt=urn:btih:1&xl=123456&dn=x", true, std::nullopt, {"<123456 B>", false}},
      {"a magnet link without one", "magnet:?xt=urn:btih:1&dn=x", true, std::nullopt, {}},
      {"a magnet link with a broken one", "magnet:?xt=urn:btih:1&xl=12k", true, std::nullopt, {}},
      {"a torrent path is no magnet link", "C:\\dl\\x?xl=5.torrent", false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SizeLine line = ChooserSizeLine(c.argument, c.isMagnet, c.contents, byteSize, count);
    EXPECT_EQ(line.text, c.line.text);
    EXPECT_EQ(line.warning, c.line.warning);
  }
}

TEST(InitialFocus, DownloadOnlyForATorrentThatHoldsNothingToPlay) {
  struct Case {
    const char* label;
    std::optional<TorrentSummary> contents;
    bool nothingToPlay;
  };
  // Nothing to play needs a torrent that was read and counts no playable file. A failed read or
  // missing contents proves nothing about the files, so these cases expect false.
  const Case cases[] = {
      {"an ISO and a text file", Read("x", 10, 2, 0), true},
      {"no files at all", Read("x", 0, 0, 0), true},
      {"one film among others", Read("x", 10, 5, 1), false},
      {"no torrent", Unread(TorrentStatus::Malformed), false},
      {"missing", Unread(TorrentStatus::Missing), false},
      {"a magnet link", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NothingToPlay(c.contents), c.nothingToPlay);
    // The focus is derived from the same expected flag, which holds both functions to one rule:
    // Download exactly when there is nothing to play, otherwise Play.
    EXPECT_EQ(InitialFocus(c.contents), c.nothingToPlay ? ChooserControl::pDownload : ChooserControl::pPlay);
  }
}

TEST(ShowTranslateLink, OnlyWithoutCatalogueAndForLanguagesOtherThanEnglish) {
  struct Case {
    const char* potCreationDate;
    const char* language;
    bool shown;
  };
  // The link is hidden as soon as the catalogue date is not empty, whatever the language. Without
  // a date it is hidden for "en" and "en_US"; the comparison minds letter case, so "EN" still
  // shows it, and so do "e" and an empty language.
  const Case cases[] = {
      {"", "de_DE", true},  {"", "de", true},      {"", "en", false},  {"", "en_US", false},
      {"", "EN", true},     {"", "e", true},       {"", "", true},     {"2024-01-01 10:00+0000", "de", false},
      {"x", "en", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowTranslateLink(c.potCreationDate, c.language), c.shown) << c.potCreationDate << "/" << c.language;
}

TEST(DownloadByCaption, PutsOneBlankBetweenPrefixAndName) {
  // The blank is added without a look at the prefix: "by " already ends with one, so two stand
  // before the name, and an empty prefix leaves a leading blank.
  EXPECT_EQ(DownloadByCaption("by ", "Quorvane"), "by  Quorvane");
  EXPECT_EQ(DownloadByCaption("", "x"), " x");
}

// What start-up offers as the client, from the settings as stored (in memory).
TEST(OfferedDownloadClient, IsNeverThisProgramAndAnUnreadableValueIsReportedOnceAsNone) {
  constexpr const char* kSelf = "C:\\Apps\\Quorvane\\quorvane.exe";
  constexpr const char* kClient = "C:\\Clients\\client.exe";
  struct Case {
    const char* label;
    bool isMagnet;
    const char* valueName;  // null: nothing stored
    uint32_t type;
    std::string data;
    std::string offered;
    std::string reported;  // the message of the one report; empty: none
  };
  // Four zero bytes, the size of a DWORD value. The count is given because a string built from a
  // literal of zeros would end at the first one and be empty.
  const std::string number(4, '\0');
  // Refused without a report are this program in other letter case, a quorvane.exe in another
  // folder and the uninstaller beside it. In the last row the bad value lies under the magnet name
  // while a torrent client is asked for, so it must not be read or reported.
  const Case cases[] = {
      {"nothing stored", false, nullptr, 0, "", "", ""},
      {"a client", false, "DefaultAssociation", regtype::kSz, kClient, kClient, ""},
      {"a magnet client", true, "DefaultAssociationMagnet", regtype::kSz, kClient, kClient, ""},
      {"this program", false, "DefaultAssociation", regtype::kSz, "c:\\apps\\quorvane\\Quorvane.exe", "", ""},
      {"another copy", true, "DefaultAssociationMagnet", regtype::kSz, "D:\\Old\\quorvane.exe", "", ""},
      {"its uninstaller", false, "DefaultAssociation", regtype::kSz, "C:\\Apps\\Quorvane\\uninstall.exe", "", ""},
      {"a number", false, "DefaultAssociation", regtype::kDword, number, "",
       "Invalid data type for 'DefaultAssociation'"},
      {"a magnet number", true, "DefaultAssociationMagnet", regtype::kDword, number, "",
       "Invalid data type for 'DefaultAssociationMagnet'"},
      {"a number of the other kind", false, "DefaultAssociationMagnet", regtype::kDword, number, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryRegistry registry;
    // Declared after the registry it refers to, so it is destroyed first; the shell and its guard
    // below keep the same order.
    test::UseRegistry useRegistry(registry);
    test::RecordingShell shell;
    shell.files = {kSelf, kClient};
    test::UseShell useShell(shell);
    // A null name leaves the registry without even the key. String data is stored with its
    // terminating zero, as the registry keeps strings, while the number goes in as its bare four
    // bytes.
    if (c.valueName != nullptr)
      registry.CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess)
          ->SetValue(c.valueName, c.type, c.type == regtype::kSz ? c.data + '\0' : c.data);
    std::vector<std::string> reports;
    // An exception_ptr can't be examined directly, so the callback rethrows it to learn its type.
    // Any type other than ERegistryException is recorded under a text that no case expects, and
    // the comparison below then fails.
    const std::string offered = OfferedDownloadClient(c.isMagnet, kSelf, [&](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const ERegistryException& e) {
        reports.push_back(e.what());
      } catch (...) {
        reports.push_back("another exception");
      }
    });
    EXPECT_EQ(offered, c.offered);
    // Comparing whole vectors checks the number of reports as well as the message: a second report
    // fails the case, and so does any report where none is expected.
    EXPECT_EQ(reports, c.reported.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reported});
  }
}

}  // namespace
}  // namespace qv
