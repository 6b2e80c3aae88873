// Reading a torrent file from disk: every outcome but Ok and Malformed comes from the file
// system, the same on both sides of the platform's file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/TorrentFile.h"
#include "link/tests/UnreadableFile.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the system's temporary folder. SetUp makes it
// before the test body, and TearDown removes it even when an assertion failed. In between, the
// tests place files in it through Write and Sized and hand the returned paths to ReadTorrentFile.
class TorrentFileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv-torrent-read-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed and the test's name can repeat between runs, so leftovers of a stopped run are
    // cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so failed cleanup does
    // not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The unnamed stream closes at the end of this statement, so the bytes are on file before the
    // path is used. Binary mode keeps Windows from changing line ends.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Sized(const std::string& name, uint64_t size) {
    const std::string path = Write(name, "");
    // Growing the file fills it with zero bytes, which is no bencode: a file that is read at all
    // gives Malformed.
    fs::resize_file(path, size);
    return path;
  }

  fs::path dir_;
};

TEST_F(TorrentFileRead, EachOutcomeOfTheFileSystem) {
  const std::string good = Write("download.torrent", "d4:infod6:lengthi5e4:name9:Film.2010ee");
  const std::string plain = Write("notes.txt", "text");
  struct Case {
    const char* label;
    std::string path;
    TorrentStatus status;
  };
  const Case cases[] = {
      {"a torrent", good, TorrentStatus::Ok},
      {"missing", (dir_ / "gone.torrent").string(), TorrentStatus::Missing},
      {"a folder", dir_.string(), TorrentStatus::Missing},
      {"a path through a regular file", (fs::path(plain) / "x.torrent").string(), TorrentStatus::Missing},
      {"empty", Write("empty.torrent", ""), TorrentStatus::Malformed},
      {"exactly the limit is still read", Sized("limit.torrent", kMaxTorrentFileBytes), TorrentStatus::Malformed},
      {"one byte over the limit", Sized("over.torrent", kMaxTorrentFileBytes + 1), TorrentStatus::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadTorrentFile(c.path).status, c.status);
  }
  EXPECT_EQ(ReadTorrentFile(good).name, "Film.2010");
}

TEST_F(TorrentFileRead, AFileThatCannotBeOpenedIsUnreadable) {
  const std::string path = (dir_ / "locked.torrent").string();
  // Must stay alive across the read below.
  const test::UnreadableFile unreadable(path);
  ASSERT_TRUE(unreadable.Made());
  EXPECT_EQ(ReadTorrentFile(path).status, TorrentStatus::Unreadable);
}

}  // namespace
}  // namespace qv
