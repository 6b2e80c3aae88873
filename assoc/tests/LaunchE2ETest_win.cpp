// ExecuteDownload for real: the started program receives exactly one argument, equal to
// the one passed.
#include <gtest/gtest.h>

#include "assoc/TorrentAssoc.h"
#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

class ExecuteDownloadE2E : public ::testing::Test {
 protected:
  // These three are initialised in this order and build on each other: the record path needs the
  // folder, and the environment variable needs the record path. The started program inherits the
  // variable and so learns where to write.
  std::string dir_ = MakeTempDir("launch");
  std::string record_ = dir_ + "record.bin";
  ScopedEnv env_{"QV_RECORD_FILE", record_};

  // Gives nullopt when the start is refused; otherwise returns what WaitForRecord yields.
  std::optional<std::vector<std::string>> Launch(const std::string& program, const std::string& argument) {
    // Removes the previous case's record, which could otherwise be taken for this one's.
    DeleteFileA(record_.c_str());
    if (!ExecuteDownload(program, argument)) return std::nullopt;
    return WaitForRecord(record_);
  }
};

TEST_F(ExecuteDownloadE2E, ChildReceivesExactlyTheArgument) {
  const std::string cases[] = {
      "C:\\My Files\\Some Movie (2010).torrent",
      "magnet:?xt=urn:btih:ABCDEF&dn=Some+Movie%20x&tr=udp%3A%2F%2Ft:80",
      "a \"quoted\" word",
      "back\\\\\"slash",
      "ends with backslash\\",
      "ends with two\\\\",
      "",
      "x\" --evil-flag \"y",
      "tab\there",
      "caf\xC3\xA9.torrent",
      "Настоящий детектив.torrent",
      "進撃の巨人 \xF0\x9F\x8E\xAC.torrent",
  };
  for (const std::string& argument : cases) {
    const auto received = Launch(RecorderPath(), argument);
    ASSERT_TRUE(received.has_value()) << argument;
    // The whole list is compared, so an argument split in two fails, and the empty argument must
    // arrive as one empty string, not as none.
    EXPECT_EQ(*received, std::vector<std::string>{argument}) << argument;
  }
}

TEST_F(ExecuteDownloadE2E, PlayerGetsTheMagnetSchemeWithSlashesInAnyLetterCase) {
  // The magnet rewriting depends on the program's file name, so the recorder is copied under the
  // player's name, in capitals.
  const std::string player = dir_ + "VLC.EXE";
  ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), player.c_str(), FALSE));
  const auto received = Launch(player, "MAGNET:?xt=urn:btih:1&dn=A%20B");
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{"magnet://?xt=urn:btih:1&dn=A%20B"});
}

TEST_F(ExecuteDownloadE2E, MissingProgramGivesFalse) {
  EXPECT_FALSE(ExecuteDownload(dir_ + "nothing-here.exe", "C:\\a.torrent"));
}

}  // namespace
}  // namespace qv::test
