#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "link/TorrentParser.h"

namespace qv {
namespace {

struct ParseCase {
  std::string_view source;
  std::string_view cleanName, title, tags, year, site;
};

// Sources are file names (with or without folder) and magnet display names as cut from the
// link. The program's 8-bit text is UTF-8 in both builds.
const ParseCase kParseCases[] = {
    // Typical names.
    {"C:\\Downloads\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent", "The Quiet Harbor 2009 DVDRip XviD QRTZ",
     "The Quiet Harbor", " DVDRIP XVID", "2009", "QRTZ"},
    {"[Hollowreed] Lantern Nights (1998) BRRip 720p x264 AC3.torrent",
     "[Hollowreed] Lantern Nights (1998) BRRip 720p x264 AC3", "Lantern Nights", " BRRIP 720P X264 AC3", "1998",
     "Hollowreed"},
    {"Blue_Fields_-_Evening_Songs_2011_MP3.torrent", "Blue Fields - Evening Songs 2011 MP3",
     "Blue Fields - Evening Songs", " MP3", "2011", ""},
    {"Garden+of+Stones+%282014%29+HDTV+x264-KILN", "Garden of Stones (2014) HDTV x264 KILN", "Garden of Stones",
     " HDTV X264", "2014", "KILN"},
    {"Caf%C3%A9.Lumi%C3%A8re.1961.BDRip.x264", "Caf\xC3\xA9 Lumi\xC3\xA8re 1961 BDRip x264",
     "Caf\xC3\xA9 Lumi\xC3\xA8re",
     " BDRIP X264", "1961", ""},
    {"Star.Road.S01E02.HDTV.XviD-RUNE", "Star Road S01E02 HDTV XviD RUNE", "Star Road S01E02", " HDTV XVID", "",
     "RUNE"},
    {"Mr. Smith.2003.dvdrip", "Mr. Smith 2003 dvdrip", "Mr. Smith", " DVDRIP", "2003", ""},
    {"Movie XviD - Group", "Movie XviD - Group", "Movie", " XVID -", "", "Group"},

    // Only what follows the last "\" or ":" counts; "/" separates nothing.
    {"Movie: The Sequel DVDRip", " The Sequel DVDRip", "The Sequel", " DVDRIP", "", ""},
    {"dir/Movie.2001.XviD", "dir/Movie 2001 XviD", "dir/Movie", " XVID", "2001", ""},
    {"C:\\Downloads\\", "", "", "", "", ""},
    {"", "", "", "", "", ""},

    // The ".torrent" suffix: exact bytes, tested after decoding.
    {"Movie.TORRENT", "Movie TORRENT", "Movie TORRENT", "", "", ""},
    {"Movie%2Etorrent", "Movie", "Movie", "", "", ""},

    // Names in any script: cuts fall on ASCII tokens only, and upper-casing leaves every
    // byte that is not an ASCII letter as it stands.
    {"C:\\Фильмы\\Настоящий.детектив.2014.HDTV-Группа.torrent", "Настоящий детектив 2014 HDTV Группа",
     "Настоящий детектив", " HDTV", "2014", "Группа"},
    {"[字幕組] 進撃の巨人 (2013) 1080p.torrent", "[字幕組] 進撃の巨人 (2013) 1080p", "進撃の巨人", " 1080P", "2013",
     "字幕組"},
    {"Фильм XviD русский дубляж", "Фильм XviD русский дубляж", "Фильм", " XVID русский", "", "дубляж"},
    {"%F0%9F%8E%AC%20Film.2019.x264", "🎬 Film 2019 x264", "🎬 Film", " X264", "2019", ""},
    {"Ночь 1999й DVDRip", "Ночь 1999й DVDRip", "Ночьй", " DVDRIP", "1999", ""},

    // Decoding: a NUL ends the text; a byte that is no UTF-8 empties everything; a "%"
    // without two hexadecimal digits stays.
    {"Movie%00Extra DVDRip", "Movie", "Movie", "", "", ""},
    {"Movie.%F0%9F%98%80.2001.XviD-GRP", "Movie 😀 2001 XviD GRP", "Movie 😀", " XVID", "2001", "GRP"},
    {"C:\\T\\Movie.\xF0\x9F\x98\x80.torrent", "Movie 😀", "Movie 😀", "", "", ""},
    {"Caf\xE9.2001.XviD-GRP.torrent", "", "", "", "", ""},
    {"Movie.2001.XviD-GRP%C3", "", "", "", "", ""},
    {"100%.Pure.2010.XviD", "100% Pure 2010 XviD", "100% Pure", " XVID", "2010", ""},
    {"Fifty%2G%", "Fifty%2G%", "Fifty%2G%", "", "", ""},

    // The replace-all passes: single left-to-right passes, "|" markers included.
    {"Rain   Town DVDRip", "Rain  Town DVDRip", "Rain  Town", " DVDRIP", "", ""},
    {"A%2520B | C| D", "A B - C. D", "A B - C. D", "", "", ""},

    // Brackets.
    {"[Grp] XviD Movie", "[Grp] XviD Movie", "XviD Movie", "", "", "Grp"},
    {"[Grp] XviD Movie XviD", "[Grp] XviD Movie XviD", "XviD Movie XviD", "", "", "Grp"},
    {"a] b [c d DVDRIP e", "a] b [c d DVDRIP e", "a] b [c d", " DVDRIP", "", "e"},
    {"Movie [] XviD", "Movie [] XviD", "Movie", " XVID", "", ""},
    {"Movie [Grp XviD", "Movie [Grp XviD", "Movie [Grp", " XVID", "", ""},
    {"Night.Train.2005.TS.AC3-[Crew]", "Night Train 2005 TS AC3 [Crew]", "Night Train", " TS AC3 ", "2005", "Crew"},

    // Tags count only as whole words, not at the very start, earliest first.
    {"Movie x264only", "Movie x264only", "Movie x264only", "", "", ""},
    {"XviD Movie", "XviD Movie", "XviD Movie", "", "", ""},
    {"Movie 720p Xvid 1080p", "Movie 720p Xvid 1080p", "Movie", " 720P XVID 1080P", "", ""},
    {"Star Road HDTV XviD", "Star Road HDTV XviD", "Star Road", " HDTV XVID", "", ""},

    // Years.
    {"Night Train (1918) DVDRip", "Night Train (1918) DVDRip", "Night Train", " DVDRIP", "1918", ""},
    {"Night Train (2029)", "Night Train (2029)", "Night Train", "", "2029", ""},
    {"Night Train (1917) DVDRip", "Night Train (1917) DVDRip", "Night Train (1917)", " DVDRIP", "", ""},
    {"Night Train (2030) DVDRip", "Night Train (2030) DVDRip", "Night Train (2030)", " DVDRIP", "", ""},
    {"Night Train (Director Cut) (1999)", "Night Train (Director Cut) (1999)", "Night Train (Director Cut) (1999)",
     "", "", ""},
    {"Movie XviD (2001)", "Movie XviD (2001)", "Movie", " XVID", "2001", "(2001)"},
    {"Night Train 19999 DVDRip", "Night Train 19999 DVDRip", "Night Train9", " DVDRIP", "1999", ""},
    {"2012", "2012", "2012", "", "2012", ""},
    {"Night Train 1917", "Night Train 1917", "Night Train 1917", "", "", ""},
    {"Movie $7E2", "Movie $7E2", "Movie", "", "$7E2", ""},
    {"Movie (2001", "Movie (2001", "Movie (2001", "", "", ""},
};

TEST(ParseTorrentName, ProducesTheFiveTexts) {
  for (const ParseCase& c : kParseCases) {
    std::string cleanName = "stale", title = "stale", tags = "stale", year, site;
    ParseTorrentName(c.source, cleanName, title, tags, year, site);
    EXPECT_EQ(cleanName, c.cleanName) << c.source;
    EXPECT_EQ(title, c.title) << c.source;
    EXPECT_EQ(tags, c.tags) << c.source;
    EXPECT_EQ(year, c.year) << c.source;
    EXPECT_EQ(site, c.site) << c.source;
  }
}

TEST(Src2Utf8, DecodesOnlyPercentWithTwoHexDigits) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a%41%4a%4A", "aAJJ"},  {"%c3%A9", "\xC3\xA9"}, {"%00x", std::string_view("\0x", 2)},
      {"100%", "100%"},        {"%4", "%4"},           {"%%41", "%A"},
      {"%G1%1G", "%G1%1G"},   {"%+41", "%+41"},       {"%2520", "%20"},
  };
  for (const auto& [source, decoded] : cases) EXPECT_EQ(Src2Utf8(source), decoded) << source;
}

TEST(URLDecodeUTF8ANSI, GivesTheExactCharacters) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain ascii", "plain ascii"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},   // two-byte sequences
      {"%E2%82%AC5", "\xE2\x82\xAC" "5"},        // three bytes: the euro sign
      {"%E4%B8%AD", "\xE4\xB8\xAD"},             // a letter no Western code page has
      {"%D0%94%C4%80", "\xD0\x94\xC4\x80"},      // no best fit: U+0100 stays itself
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},      // four bytes: beyond 16 bits
      {"%C1%81", "A"},                     // the lead byte's low bits count, overlong or not
      {"%ED%A0%80x", "\xEF\xBF\xBDx"},           // a lone surrogate becomes U+FFFD
      {"a%C0%80b", "a"},                   // a decoded NUL ends the text
      {"a%00b", "a"},
      {"%C3", ""},                         // cut short by the end
      {"%C3A", ""},                        // further byte outside 0x80-0xBF
      {"%E2%82", ""},
      {"%F0%9F%98", ""},
      {"%F0%9F%98A", ""},
      {"%F0%80%80%80", ""},                // an overlong four-byte form
      {"%F4%90%80%80", ""},                // beyond U+10FFFF
      {"ok%E9ok", ""},                     // a Windows-1252 byte is no UTF-8
      {"%80%41", ""},
  };
  for (const auto& [source, text] : cases) EXPECT_EQ(URLDecodeUTF8ANSI(source), text) << source;
}

TEST(LastPos, FindsTheLastOccurrence) {
  struct Case {
    std::string_view pattern, text;
    int position;
  };
  const Case cases[] = {
      {" ", "a b c", 4}, {" ", "abc", 0},   {"", "abc", 0},     {" ", "", 0},      {"ab", "abab", 3},
      {"aa", "aaa", 2},  {"abc", "ab", 0},  {"abc", "abc", 1},  {" ", " ", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(LastPos(c.pattern, c.text), c.position) << c.pattern << '|' << c.text;
}

}  // namespace
}  // namespace qv
