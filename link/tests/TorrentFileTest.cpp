// The torrent reader on hand-made metainfo: what each kind of torrent gives, and every way a
// file breaks the rules.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "link/TorrentFile.h"

namespace qv {
namespace {

// Bencode written by hand, in the order given (so that tests can put keys out of order).
std::string I(long long value) { return "i" + std::to_string(value) + "e"; }
// The prefix counts bytes, not characters: a two-byte "é" is written with the length 2.
std::string S(std::string_view bytes) { return std::to_string(bytes.size()) + ":" + std::string(bytes); }
// Joins the items as they are, so each must already be bencoded; a bare text would break the list.
std::string L(std::initializer_list<std::string> items) {
  std::string out = "l";
  for (const std::string& item : items) out += item;
  return out + "e";
}
// Keys are encoded here, values are not: they must come from I, S, L, D or be raw bencode. Pairs
// in a list rather than a map keep repeated keys and their order, which the test of unsorted keys
// relies on.
std::string D(std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string out = "d";
  for (const auto& [key, value] : entries) out += S(key) + value;
  return out + "e";
}
// Puts info behind another top-level key, so the reader has to skip a value before it finds what
// it needs. Nothing checks info, so broken ones can be passed in.
std::string Torrent(const std::string& info) { return D({{"announce", S("http://t.example/a")}, {"info", info}}); }
// One entry of a v1 "files" list; each part of the path becomes its own string, folders first and
// the file's own name last.
std::string File(long long length, std::initializer_list<std::string> path) {
  std::string list = "l";
  for (const std::string& part : path) list += S(part);
  return D({{"length", I(length)}, {"path", list + "e"}});
}
// An entry marked as padding by "p" in attr. The reader is expected to leave it out of the total
// and both counts, though its length must still be there.
std::string Padding(long long length) {
  return D({{"attr", S("p")}, {"length", I(length)}, {"path", L({S(".pad"), S(std::to_string(length))})}});
}
// A file in a v2 "file tree": the empty key tells a file from a folder, whose keys are names. The
// one-byte root is only filler.
std::string Leaf(long long length) { return D({{"", D({{"length", I(length)}, {"pieces root", S("x")}})}}); }

// A torrent that must be read as Ok, with the values expected from it; total is in bytes and
// playable is the part of files with a media extension.
struct GoodCase {
  const char* label;
  std::string bytes;
  std::string name;
  uint64_t total, files, playable;
};

TEST(TorrentFile, ReadsNameSizeAndFilesOfEachKindOfTorrent) {
  const std::string pieces = S(std::string(20, 'h'));
  // Multi-file: 1000 + 2000 + 3000 = 6000 bytes in 3 files, 2 of them playable; the padding of 24
  // and 48 is left out. The v2 tree: 5000 + 10 + 0 = 5010 in 3 files, since an empty file still
  // counts. In a hybrid the v1 keys decide, so a.iso with its 99 bytes adds nothing and a broken
  // tree does no harm.
  const GoodCase cases[] = {
      {"single file", Torrent(D({{"length", I(734003200)}, {"name", S("Quiet.Harbor.2009.mkv")}, {"piece length", I(262144)}, {"pieces", pieces}})),
       "Quiet.Harbor.2009.mkv", 734003200, 1, 1},
      {"multi-file with padding",
       Torrent(D({{"files", L({File(1000, {"CD1", "01 - Intro.FLAC"}), Padding(24), File(2000, {"cover.jpg"}),
                              Padding(48), File(3000, {"CD2", "02.flac"})})},
                  {"name", S("Evening Songs")}})),
       "Evening Songs", 6000, 3, 2},
      {"v2 only",
       Torrent(D({{"file tree", D({{"Movie", D({{"movie.mkv", Leaf(5000)}, {"subs", D({{"en.srt", Leaf(10)}})}})},
                                   {"readme.txt", Leaf(0)}})},
                  {"meta version", I(2)},
                  {"name", S("Movie")}})),
       "Movie", 5010, 3, 1},
      {"v2 with an empty tree", Torrent(D({{"file tree", D({})}, {"meta version", I(2)}, {"name", S("Nothing")}})),
       "Nothing", 0, 0, 0},
      {"hybrid reads its v1 part",
       Torrent(D({{"file tree", D({{"a.iso", Leaf(99)}})},
                  {"files", L({File(7, {"a.mp4"}), File(8, {"b.iso"})})},
                  {"meta version", I(2)},
                  {"name", S("Hybrid")}})),
       "Hybrid", 15, 2, 1},
      {"hybrid with a broken v2 part",
       Torrent(D({{"file tree", S("broken")}, {"length", I(5)}, {"meta version", S("2")}, {"name", S("x.avi")}})),
       "x.avi", 5, 1, 1},
      {"files counts over length",
       Torrent(D({{"files", L({File(3, {"a.txt"})})}, {"length", I(999)}, {"name", S("both.mkv")}})), "both.mkv", 3, 1,
       0},
      {"name.utf-8 beside a legacy name",
       Torrent(D({{"length", I(1)}, {"name", S("\xC4\xEE\xEC.avi")}, {"name.utf-8", S("\xD0\x94\xD0\xBE\xD0\xBC.avi")}})),
       "\xD0\x94\xD0\xBE\xD0\xBC.avi", 1, 1, 1},
      {"an invalid name.utf-8 gives way to name",
       Torrent(D({{"length", I(1)}, {"name", S("ok.mp3")}, {"name.utf-8", S("\xFF")}})), "ok.mp3", 1, 1, 1},
      {"names in five scripts",
       Torrent(D({{"files", L({File(1, {"\xE6\x98\xA0\xE7\x94\xBB.mkv"}), File(1, {"\xD9\x81\xD9\x8A\xD9\x84\xD9\x85.mp4"})})},
                  {"name", S("\xCE\xA4\xCE\xB1\xCE\xBD\xCE\xAF\xCE\xB1 \xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xED\x95\x9C")}})),
       "\xCE\xA4\xCE\xB1\xCE\xBD\xCE\xAF\xCE\xB1 \xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xED\x95\x9C", 2, 2, 2},
      {"invalid UTF-8 and control bytes in the name",
       Torrent(D({{"length", I(1)}, {"name", S(std::string("a\xE2\x82\tb\x80\x7F\xF0\x9F\x98", 10) + std::string("\0z", 2))}})),
       "a\xEF\xBF\xBD b\xEF\xBF\xBD \xEF\xBF\xBD z", 1, 1, 0},
      {"a name holding %, \\ and :", Torrent(D({{"length", I(1)}, {"name", S("100% C:\\x:y.mkv")}})), "100% C:\\x:y.mkv",
       1, 1, 1},
      {"unsorted and repeated keys: the first counts",
       D({{"info", D({{"name", S("first.mkv")}, {"length", I(10)}, {"name", S("second.txt")}, {"length", I(-1)}})},
          {"info", S("not a dictionary")}}),
       "first.mkv", 10, 1, 1},
      {"zero files", Torrent(D({{"files", L({})}, {"name", S("empty")}})), "empty", 0, 0, 0},
      {"a file of length 0", Torrent(D({{"length", I(0)}, {"name", S("zero.mp4")}})), "zero.mp4", 0, 1, 1},
      {"path.utf-8 over path",
       Torrent(D({{"files", L({D({{"length", I(4)}, {"path", L({S("\xE9.txt")})}, {"path.utf-8", L({S("\xC3\xA9.opus")})}})})},
                  {"name", S("n")}})),
       "n", 4, 1, 1},
      {"a file named .mkv has the extension mkv", Torrent(D({{"length", I(2)}, {"name", S(".mkv")}})), ".mkv", 2, 1, 1},
      {"bytes after the top level are ignored", Torrent(D({{"length", I(2)}, {"name", S("a.ts")}})) + "garbage<html>",
       "a.ts", 2, 1, 1},
      {"nesting of 100 levels",
       [] {
         // The top level, info and x are levels 1 to 3, so 97 lists reach level 100, the deepest
         // the reader must accept.
         std::string deep;
         for (int i = 0; i < 97; ++i) deep += "l";
         for (int i = 0; i < 97; ++i) deep += "e";
         return D({{"info", D({{"length", I(1)}, {"name", S("deep")}, {"x", D({{"y", deep}})}})}});
       }(),
       "deep", 1, 1, 0},
      {"a total of exactly 2^63-1",
       Torrent(D({{"files", L({File(9223372036854775806LL, {"a"}), File(1, {"b"})})}, {"name", S("big")}})), "big",
       9223372036854775807ULL, 2, 0},
      {"a large integer elsewhere is only checked against the grammar",
       Torrent(D({{"creation date", "i123456789012345678901234567890e"}, {"length", I(1)}, {"name", S("a")}})), "a", 1, 1,
       0},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TorrentSummary summary = ReadTorrentBytes(c.bytes);
    // Ends the whole test on a wrong status, as the other fields would then say nothing useful;
    // the checks below let the remaining cases run.
    ASSERT_EQ(summary.status, TorrentStatus::Ok);
    EXPECT_EQ(summary.name, c.name);
    EXPECT_EQ(summary.totalLength, c.total);
    EXPECT_EQ(summary.fileCount, c.files);
    EXPECT_EQ(summary.playableCount, c.playable);
  }
}

TEST(TorrentFile, EveryBreakOfTheRulesIsMalformed) {
  // The intact torrent that the cuts at the end of this test are taken from.
  const std::string good = Torrent(D({{"length", I(10)}, {"name", S("a.mkv")}}));
  // Far deeper than the limit: the reader has to give up by itself rather than exhaust the stack.
  // As the top level is a list here too, it is level101 that pins the exact limit.
  std::string deepLists(100000, 'l');
  deepLists += std::string(100000, 'e');
  // Well-formed and complete apart from its depth, so the one level past 100 is the only reason to
  // refuse it.
  std::string level101 = "d4:infod6:lengthi1e4:name1:a1:x";
  for (int i = 0; i < 99; ++i) level101 += "l";  // info is level 2: lists 3 to 101
  for (int i = 0; i < 99; ++i) level101 += "e";
  level101 += "ee";
  // Number limits are met from just outside: 9223372036854775808 is 2^63, one more than a length
  // may be, and 9223372036854775807 + 1 passes the limit only when the files are added up. In
  // "4:name99:aee" the string claims 99 bytes where 3 are left.
  const std::pair<const char*, std::string> cases[] = {
      {"an empty file", ""},
      {"an HTML page", "<!DOCTYPE html><html><body>Please log in</body></html>"},
      {"leading zero in an integer", Torrent(D({{"length", "i010e"}, {"name", S("a")}}))},
      {"-0", Torrent(D({{"length", "i-0e"}, {"name", S("a")}}))},
      {"an integer without digits", Torrent(D({{"length", "ie"}, {"name", S("a")}}))},
      {"leading zero in a string length", "d4:infod6:lengthi1e4:name01:aee"},
      {"a string length past the end", "d4:infod6:lengthi1e4:name99:aee"},
      {"a string length of 2^63", "d4:infod6:lengthi1e4:name9223372036854775808:aee"},
      {"a key that is no string", "d4:infodi1ei2eee"},
      {"a dictionary cut after its key", "d4:infod4:name"},
      {"nesting of 100,000 lists", deepLists},
      {"nesting of 101 levels", level101},
      {"top level not a dictionary", L({Torrent(D({{"length", I(1)}, {"name", S("a")}}))})},
      {"no info", D({{"announce", S("x")}})},
      {"info not a dictionary", D({{"info", L({})}})},
      {"no name", Torrent(D({{"length", I(1)}}))},
      {"an empty name", Torrent(D({{"length", I(1)}, {"name", S("")}}))},
      {"a negative length", Torrent(D({{"length", I(-5)}, {"name", S("a")}}))},
      {"a length past 63 bits", Torrent(D({{"length", "i9223372036854775808e"}, {"name", S("a")}}))},
      {"a length that is a string", Torrent(D({{"length", S("10")}, {"name", S("a")}}))},
      {"a total past 2^63-1", Torrent(D({{"files", L({File(9223372036854775807LL, {"a"}), File(1, {"b"})})}, {"name", S("a")}}))},
      {"a path that is not a list of strings", Torrent(D({{"files", L({D({{"length", I(1)}, {"path", L({I(3)})}})})}, {"name", S("a")}}))},
      {"an empty path", Torrent(D({{"files", L({D({{"length", I(1)}, {"path", L({})}})})}, {"name", S("a")}}))},
      {"a file entry that is no dictionary", Torrent(D({{"files", L({S("a.mkv")})}, {"name", S("a")}}))},
      {"a padding file without a length", Torrent(D({{"files", L({D({{"attr", S("p")}, {"path", L({S("p")})}})})}, {"name", S("a")}}))},
      {"files not a list", Torrent(D({{"files", D({})}, {"name", S("a")}}))},
      {"neither files, length nor file tree", Torrent(D({{"name", S("a")}}))},
      {"v2 without meta version", Torrent(D({{"file tree", D({{"a", Leaf(1)}})}, {"name", S("a")}}))},
      {"v2 with meta version 1", Torrent(D({{"file tree", D({{"a", Leaf(1)}})}, {"meta version", I(1)}, {"name", S("a")}}))},
      {"v2 with a leaf without a length", Torrent(D({{"file tree", D({{"a", D({{"", D({})}})}})}, {"meta version", I(2)}, {"name", S("a")}}))},
      {"v2 with a folder that is no dictionary", Torrent(D({{"file tree", D({{"a", L({})}})}, {"meta version", I(2)}, {"name", S("a")}}))},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(ReadTorrentBytes(bytes).status, TorrentStatus::Malformed);
  }
  // A download cut off anywhere before its end.
  for (const size_t cut : {size_t(1), size_t(5), size_t(12), good.size() / 2, good.size() - 1}) {
    // At 12 the bytes end in "d8:announce1", between the two digits of the length 18; the last cut
    // drops only the closing "e" of the top level.
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_EQ(ReadTorrentBytes(good.substr(0, cut)).status, TorrentStatus::Malformed);
  }
  // Shows that the cuts failed because of the missing bytes and not because of the torrent itself.
  ASSERT_EQ(ReadTorrentBytes(good).status, TorrentStatus::Ok);
}

// The extension is what follows the last dot, compared whole and without regard to case. So
// ".flac" counts although nothing precedes the dot, while "mkv" has no dot, "a.mkv.txt" ends in
// txt, and "a.mk" and "film.mkvv" are only near matches.
TEST(TorrentFile, PlayableByTheExtensionOfTheFilesOwnNameInAnyCase) {
  for (const char* name : {"a.mkv", "A.MKV", "x.y.Mp4", ".flac", "film.m2ts", "song.OPUS", "clip.3gp", "x.divx"})
    EXPECT_TRUE(IsPlayableFileName(name)) << name;
  for (const char* name : {"a.iso", "mkv", "a.mkv.txt", "a.", "", "a.mk", "film.mkvv", "notes.nfo"})
    EXPECT_FALSE(IsPlayableFileName(name)) << name;
}

TEST(TorrentFile, CleansNamesByMaximalSubpartsAsTheUnicodeStandardRecommends) {
  // Gives count copies of U+FFFD, which is three bytes in UTF-8.
  const auto replacements = [](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\xEF\xBF\xBD";
    return out;
  };
  // A cut sequence that was valid so far gives one replacement, as with E2 82. When the second
  // byte is already impossible, the lead byte stands alone and each trail byte after it is
  // replaced too: 80 cannot follow F0, so F0 80 80 80 gives four. Split literals such as "\x82"
  // "A" keep the letter out of the hexadecimal escape, and the explicit length 6 keeps the NUL,
  // which becomes a space like other control bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\x80", replacements(1)},                // a lone trail byte
      {"\xE2\x82", replacements(1)},            // a cut sequence: one replacement
      {"\xE2\x82" "A", replacements(1) + "A"},  // ... and the byte that cut it kept
      {"\xF0\x80\x80\x80", replacements(4)},    // overlong: each byte its own
      {"\xED\xA0\x80", replacements(3)},        // a surrogate
      {"\xF4\x90\x80\x80", replacements(4)},    // past U+10FFFF
      {"\xC0\xAF", replacements(2)},            // C0 is never a lead byte
      {std::string("a\0b\x1F" "c\x7F", 6), "a b c "},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(CleanUtf8(in), expected);
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80 ok"));
  // The same emoji without its last byte: a sequence cut by the end of the text is invalid.
  EXPECT_FALSE(IsValidUtf8("\xF0\x9F\x98"));
}

TEST(TorrentFile, MagnetExactLength) {
  // Larger than 2^32 (4294967296), so a result squeezed into 32 bits would show here.
  EXPECT_EQ(MagnetExactLength("magnet:?xt=urn:btih:1&xl=4689205248&dn=x"), 4689205248u);
  // A stated size of 0 is a value, distinct from the empty result for a link without a usable xl.
  EXPECT_EQ(MagnetExactLength("magnet:?xl=0"), 0u);
  // The first of repeated parameters counts, as with repeated keys in a torrent.
  EXPECT_EQ(MagnetExactLength("magnet:?xl=5&xl=6"), 5u);
  // The value must be digits alone and fit 64 bits, so a sign, an exponent and twenty nines give
  // nothing. The name must match whole, which rules out "axl", and parameters start only after the
  // "?".
  for (const char* none : {"magnet:?xt=urn:btih:1", "magnet:?xl=", "magnet:?xl=-1", "magnet:?xl=1e9", "magnet:?axl=3",
                           "magnet:?xl=99999999999999999999", "magnet:xl=4"})
    EXPECT_FALSE(MagnetExactLength(none).has_value()) << none;
}

}  // namespace
}  // namespace qv
