/*
 * Checks how a torrent or magnet link is handed to another program, from recognising the link to
 * the final start. The text functions run on tables of input and expected output. Starts go
 * through a RecordingShell that UseShell puts in place for the length of a test, so no program
 * runs and the path and parameters can be compared afterwards. QuoteArgument underlies the
 * expected client parameters, and on Windows it is itself checked against the system's own parser.
 */
#include <gtest/gtest.h>

#include <random>

#include "assoc/TorrentAssoc.h"
#include "tests/support/RecordingShell.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace qv {
namespace {

// The colon is the seventh character and is required: magnet fails for being too short, magnets:
// for having an s in that place, and a leading blank shifts everything by one.
TEST(IsMagnetURI, LooksAtTheFirstSevenCharactersOnly) {
  struct Case {
    const char* text;
    bool magnet;
  };
  const Case cases[] = {{"", false},          {"magnet", false},           {"magnet:", true},
                        {"MAGNET:?xt=1", true}, {"MaGnEt:x", true},          {" magnet:?x", false},
                        {"magnets:", false},  {"C:\\a\\b.torrent", false}, {"magnet://x", true}};
  for (const Case& c : cases) EXPECT_EQ(IsMagnetURI(c.text), c.magnet) << c.text;
}

struct QuoteCase {
  const char* label;
  std::string program;
  std::string argument;
  std::string parameters;
};

TEST(BuildDownloadParameters, QuotesTheArgumentAndAdaptsMagnetLinksForThePlayer) {
  const QuoteCase cases[] = {
      {"torrent path", "C:\\Client\\client.exe", "C:\\My Files\\a b.torrent", "\"C:\\My Files\\a b.torrent\""},
      {"magnet, other program", "C:\\c.exe", "MAGNET:?xt=urn:btih:1&dn=a%20b", "\"MAGNET:?xt=urn:btih:1&dn=a%20b\""},
      {"magnet, player", "C:\\Q\\vlc.exe", "MAGNET:?xt=1&dn=A", "\"magnet://?xt=1&dn=A\""},
      {"magnet, player in capitals", "C:\\Q\\VLC.EXE", "Magnet:?dn=x", "\"magnet://?dn=x\""},
      {"already magnet://", "C:\\Q\\vlc.exe", "magnet://?x", "\"magnet:////?x\""},
      {"name ending in vlc.exe", "C:\\Q\\notvlc.exe", "magnet:?x", "\"magnet://?x\""},
      {"only once", "vlc.exe", "magnet:?x=magnet:", "\"magnet://?x=magnet:\""},
      {"torrent to player", "C:\\vlc.exe", "C:\\a.torrent", "\"C:\\a.torrent\""},
      {"empty argument", "C:\\c.exe", "", "\"\""},
      {"embedded quote", "C:\\c.exe", "a\"b", "\"a\\\"b\""},
      {"backslashes before a quote", "C:\\c.exe", "a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"trailing backslash", "C:\\c.exe", "C:\\dir\\", "\"C:\\dir\\\\\""},
      {"backslashes elsewhere stay", "C:\\c.exe", "\\\\server\\share\\x", "\"\\\\server\\share\\x\""},
      {"injection attempt", "C:\\c.exe", "x\" --evil-flag \"y", "\"x\\\" --evil-flag \\\"y\""},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(BuildDownloadParameters(c.program, c.argument), c.parameters) << c.label;
}

// Each start right after the right to come to the front was handed on to it.
TEST(ExecuteDownload, HandsTheQuotedArgumentToTheShellAndReportsItsAnswer) {
  test::RecordingShell shell;
  test::UseShell use(shell);
  // Only this program exists. The start of missing.exe reports failure but is still recorded, so
  // two launches are expected.
  shell.files = {"C:\\Q\\vlc.exe"};
  EXPECT_TRUE(ExecuteDownload("C:\\Q\\vlc.exe", "magnet:?dn=x"));
  EXPECT_FALSE(ExecuteDownload("C:\\missing.exe", "C:\\a.torrent"));
  ASSERT_EQ(shell.launches.size(), 2u);
  EXPECT_EQ(shell.launches[0], (test::RecordingShell::Launch{"C:\\Q\\vlc.exe", "\"magnet://?dn=x\"", true, true}));
  EXPECT_EQ(shell.launches[1], (test::RecordingShell::Launch{"C:\\missing.exe", "\"C:\\a.torrent\"", true, true}));
}

#ifdef _WIN32
// The quoting must survive the system's own command-line splitting for any argument.
TEST(QuoteArgument, RoundTripsThroughCommandLineToArgvW) {
  // A fixed seed gives the same arguments in every run, so a failure can be repeated.
  std::mt19937 random(20261215);
  // Mostly characters that splitting or quoting treats specially. All are ASCII, which makes the
  // character-by-character widening below lossless.
  const std::string alphabet = "ab \\\"\t&%:/";
  for (int round = 0; round < 3000; ++round) {
    std::string argument;
    // Lengths run from 0 to 11. An empty argument must still arrive as an argument of its own.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) argument.push_back(alphabet[random() % alphabet.size()]);
    // The system parses the first word by the simpler rules for a program name, so a program has
    // to come first and the tested argument is at index 1.
    const std::string commandLine = "prog.exe " + QuoteArgument(argument);
    const std::wstring wide(commandLine.begin(), commandLine.end());
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, 2) << commandLine;
    // Copied before LocalFree, which releases the strings together with the array.
    const std::wstring back(parsed[1]);
    LocalFree(parsed);
    EXPECT_EQ(std::string(back.begin(), back.end()), argument) << commandLine;
  }
}
#endif

// A client's own open command keeps its arguments; its placeholder becomes the argument,
// quoted as every hand-off quotes it.
TEST(CommandParameters, TheClientsOwnArgumentsWithTheArgumentInPlaceOfItsPlaceholder) {
  // Contains both blanks and quotes, so quoting it twice or not at all would change the result.
  const std::string argument = "C:\\My \"Files\"\\a b.torrent";
  const std::string quoted = QuoteArgument(argument);
  struct Case {
    const char* command;
    std::string parameters;
  };
  // Quotes around a placeholder are replaced along with it, so "%1" and %1 both give the argument
  // quoted once. Without a placeholder the argument goes at the end, and %% is left as it stands.
  const Case cases[] = {
      {"\"C:\\Fetcher\\fetcher.exe\" --add \"%1\"", "--add " + quoted},
      {"\"C:\\Fetcher\\fetcher.exe\" --add %1 --now", "--add " + quoted + " --now"},
      {"\"C:\\Fetcher\\fetcher.exe\" \"%L\"", quoted},
      {"\"C:\\Fetcher\\fetcher.exe\" /open", "/open " + quoted},
      {"\"C:\\Fetcher\\fetcher.exe\"", quoted},
      {"\"C:\\Fetcher\\fetcher.exe\" 100%% \"%1\"", "100%% " + quoted},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandParameters(c.command, argument), c.parameters) << c.command;
}

TEST(ExecuteClient, StartsTheStoredProgramWithItsOwnCommandAndMarksTheHandOff) {
  test::RecordingShell shell;
  test::UseShell use(shell);
  shell.files = {"C:\\Fetcher\\fetcher.exe"};
  // The command spells the folder in capitals, yet the launch below has the stored path: the
  // command supplies only the arguments. With an empty command the quoted link is the whole
  // parameter string.
  EXPECT_TRUE(ExecuteClient("C:\\Fetcher\\fetcher.exe", "\"C:\\FETCHER\\fetcher.exe\" --add \"%1\"", "magnet:?xt=1"));
  EXPECT_TRUE(ExecuteClient("C:\\Fetcher\\fetcher.exe", "", "magnet:?xt=1"));
  ASSERT_EQ(shell.launches.size(), 2u);
  EXPECT_EQ(shell.launches[0], (test::RecordingShell::Launch{"C:\\Fetcher\\fetcher.exe", "--add \"magnet:?xt=1\"", true, true}));
  EXPECT_EQ(shell.launches[1].parameters, "\"magnet:?xt=1\"") << "known by its path only: as before";
}

}  // namespace
}  // namespace qv
