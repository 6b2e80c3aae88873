// What the chooser reads from the torrent file it opens, under Wine with the real shell: a copy
// of quorvane.exe takes the associations over, and the test opens torrent files it wrote as
// the shell opens a double-clicked file. A recording stand-in beside the copy is the player
// (vlc.exe), another one the download client; each records its arguments in "<its path>.args".
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/RtlText.h"
#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/ChooserIds.h"
#include "ui/tests/ChooserProbe_win.h"
#include "ui/tests/TestTorrents_win.h"

namespace qv::test {
namespace {

constexpr const char* kSettingsPath = "Software\\Velmarc\\Quorvane";

RegistryBackend& Registry() { return SeamDefault<RegistryBackend>(); }

// A film in a folder of its own: the release, a sample and the group's note.
const std::string kFilm = "The.Quiet.Harbor.2009.1080p.BluRay.x264-QRTZ";
const std::vector<TorrentEntry> kFilmFiles{{{kFilm + ".mkv"}, 4697000000u},
                                           {{"Sample", "sample-qrtz.mkv"}, 600000},
                                           {{"QRTZ.nfo"}, 20480}};
constexpr uint64_t kFilmSize = 4697000000u + 600000 + 20480;

struct ChooserSearch {
  DWORD processId;
  std::string program;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChooserOf(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<ChooserSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (!IsWindowVisible(window) || ClassOf(window) != kChooserClass) return TRUE;
  if (!SameTextAscii(ProgramOf(process), search.program)) return TRUE;
  search.found = window;
  return FALSE;
}

class ChooserOpensTorrents : public ::testing::Test {
 protected:
  void SetUp() override {
    // Takes the associations over: only in the test's own Wine prefix.
    if (!RunningUnderWine()) GTEST_SKIP() << "writes association records; runs only under Wine";
    Registry().DeleteKeyTree(RegRoot::CurrentUser, kSettingsPath);
    ASSERT_TRUE(CopyTo(ProductPath(), product_));
    ASSERT_TRUE(CopyTo(RecorderPath(), player_));
    ASSERT_TRUE(CreateDirectoryW(Wide(clientDir_).c_str(), nullptr));
    ASSERT_TRUE(CopyTo(RecorderPath(), client_));
    // Wine's shell follows the machine's classes only; the take-over writes them too.
    ASSERT_EQ(RunAndWait("\"" + product_ + "\" /silent"), 0u);
    auto settings = Registry().CreateKey(RegRoot::CurrentUser, kSettingsPath, regaccess::kAllAccess);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->SetValue("DefaultAssociation", regtype::kSz, client_ + '\0'));
  }
  void TearDown() override {
    if (!RunningUnderWine()) return;
    if (window_ != nullptr && IsWindow(window_)) Close();
    RunAndWait("\"" + product_ + "\" /unregister /silent");
    Registry().DeleteKeyTree(RegRoot::CurrentUser, kSettingsPath);
  }

  std::string Torrent(const std::string& fileName, const std::string& bytes) {
    const std::string path = dir_ + fileName;
    EXPECT_TRUE(WriteBytes(path, bytes)) << path;
    return path;
  }

  // Opens the file as the shell opens a double-clicked one and waits for the copy's chooser,
  // shown with a panel focused.
  void Open(const std::string& path) {
    DeleteFileW(Wide(player_ + ".args").c_str());
    DeleteFileW(Wide(client_ + ".args").c_str());
    const auto opened = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    ASSERT_GT(opened, 32) << "the shell did not open " << path;
    ChooserSearch search{0, product_};
    ASSERT_TRUE(WaitUntil([&] {
      EnumWindows(MatchChooserOf, reinterpret_cast<LPARAM>(&search));
      return search.found != nullptr;
    })) << "no chooser of " << product_;
    window_ = search.found;
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl(window_) != 0; })) << "no panel focused";
  }

  std::string Text(ChooserId id) { return DescribeControl(window_, id).text; }
  int Focused() { return FocusedControl(window_); }
  // The task-bar button's text: the application window's, which owns the chooser.
  std::string TaskBarText() { return TextOf(GetWindow(window_, GW_OWNER)); }

  // A key pressed and released on the chooser.
  void Key(WPARAM key) {
    PostMessageW(window_, WM_KEYDOWN, key, 1);
    PostMessageW(window_, WM_KEYUP, key, 0xC0000001);
  }
  bool Closed() { return WaitUntil([&] { return !IsWindow(window_); }); }
  void Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Closed());
  }

  // The one argument the stand-in received.
  std::optional<std::string> Received(const std::string& standIn) {
    const auto record = WaitForRecord(standIn + ".args");
    if (!record || record->size() != 1) return std::nullopt;
    return record->front();
  }

  std::string dir_ = MakeTempDir("torrent contents");
  std::string product_ = dir_ + "quorvane.exe";
  std::string player_ = dir_ + "vlc.exe";
  std::string clientDir_ = dir_ + "Client\\";
  std::string client_ = clientDir_ + "client.exe";
  ScopedEnv recordBesideTheProgram_{"QV_RECORD_FILE", ""};
  ScopedEnv language_{"LANGUAGE", "en"};
  HWND window_ = nullptr;
};

// Browsers save torrents as "download.torrent" or under the info-hash: the chooser names the
// film by the torrent's own name, here and on the task bar, and says its size and its files.
TEST_F(ChooserOpensTorrents, AFilmSavedUnderANameThatSaysNothingShowsItsOwnNameSizeAndFiles) {
  const std::string bytes = MultiFileTorrent(kFilm, kFilmFiles);
  for (const char* saved : {"download.torrent", "5f3ac1e9d2b74c0a8e6f1b2d3c4e5f6a7b8c9d0e.torrent"}) {
    SCOPED_TRACE(saved);
    ASSERT_NO_FATAL_FAILURE(Open(Torrent(saved, bytes)));
    EXPECT_EQ(Text(ChooserId::lName), "The Quiet Harbor 2009 1080p BluRay x264 QRTZ");
    EXPECT_EQ(TaskBarText(), "The Quiet Harbor");
    EXPECT_EQ(Text(ChooserId::lTags), " 1080P BLURAY X264");
    EXPECT_EQ(Text(ChooserId::lBy), "2009");
    EXPECT_EQ(Text(ChooserId::lSite), "QRTZ");
    const ControlDescription size = DescribeControl(window_, ChooserId::lSize);
    EXPECT_TRUE(size.visible);
    EXPECT_EQ(size.text, SystemByteSize(kFilmSize) + ", 3 files");
    EXPECT_EQ(size.shownText, size.text);
    EXPECT_EQ(Focused(), static_cast<int>(ChooserId::pPlay));
    if (std::string(saved) != "download.torrent") {
      RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      SaveClientScreenshot(window_, "chooser-torrent");
    }
    Close();
  }
}

TEST_F(ChooserOpensTorrents, AnAlbumOfFlacFilesKeepsTheFocusOnPlay) {
  std::vector<TorrentEntry> files;
  for (int track = 1; track <= 12; ++track)
    files.push_back({{(track < 10 ? "0" : "") + std::to_string(track) + " - Evening Song.flac"}, 30000000});
  files.push_back({{"cover.jpg"}, 1200000});
  ASSERT_NO_FATAL_FAILURE(Open(Torrent("download (1).torrent", MultiFileTorrent("Blue Fields - Evening Songs (2011) FLAC", files))));
  EXPECT_EQ(Text(ChooserId::lName), "Blue Fields - Evening Songs (2011) FLAC");
  EXPECT_EQ(TaskBarText(), "Blue Fields - Evening Songs");
  EXPECT_EQ(Text(ChooserId::lSize), SystemByteSize(12 * 30000000u + 1200000) + ", 13 files");
  EXPECT_EQ(Focused(), static_cast<int>(ChooserId::pPlay));
  EXPECT_EQ(Text(ChooserId::lPlayBy), "by Zantrope");
}

// Nothing the player opens: the choice that fits has the focus, and Play says why; chosen, it
// still plays.
TEST_F(ChooserOpensTorrents, AnIsoAndATextFileFocusDownloadAndPlaySaysThereIsNothingToPlay) {
  const std::string path = Torrent("file(3).torrent", MultiFileTorrent("Quiet.Linux.24.04.Desktop.amd64",
                                                                        {{{"quiet-24.04-desktop-amd64.iso"}, 5700000000u},
                                                                         {{"README.txt"}, 2048}}));
  ASSERT_NO_FATAL_FAILURE(Open(path));
  EXPECT_EQ(Text(ChooserId::lName), "Quiet Linux 24 04 Desktop amd64");
  EXPECT_EQ(Text(ChooserId::lSize), SystemByteSize(5700000000u + 2048) + ", 2 files");
  EXPECT_EQ(Focused(), static_cast<int>(ChooserId::pDownload));
  EXPECT_EQ(Text(ChooserId::lPlayBy), "nothing to play in this torrent");
  EXPECT_EQ(DescribeControl(window_, ChooserId::lPlayBy).shownText, "nothing to play in this torrent");
  Key(VK_SPACE);
  EXPECT_EQ(Received(client_), path);
  EXPECT_TRUE(Closed());

  ASSERT_NO_FATAL_FAILURE(Open(path));
  Key(VK_LEFT);  // to Play
  ASSERT_TRUE(WaitUntil([&] { return Focused() == static_cast<int>(ChooserId::pPlay); }));
  Key(VK_SPACE);
  EXPECT_EQ(Received(player_), path);
  EXPECT_TRUE(Closed());
}

// A tracker's login page saved in place of the torrent: the chooser says the file is no
// torrent, names it by its file name as before, and both choices still hand it on.
TEST_F(ChooserOpensTorrents, AWebPageSavedAsATorrentSaysSoAndBothChoicesStillLaunch) {
  const std::string path = Torrent("[rutracker.org].t6143247.torrent", kLoginPage);
  ASSERT_NO_FATAL_FAILURE(Open(path));
  const ControlDescription size = DescribeControl(window_, ChooserId::lSize);
  EXPECT_TRUE(size.visible);
  EXPECT_EQ(size.text, "This file is not a torrent.");
  EXPECT_EQ(Text(ChooserId::lName), "[rutracker org] t6143247");
  EXPECT_EQ(Text(ChooserId::lSite), "rutracker org");
  EXPECT_EQ(Focused(), static_cast<int>(ChooserId::pPlay));
  Key(VK_SPACE);
  EXPECT_EQ(Received(player_), path);
  EXPECT_TRUE(Closed());

  ASSERT_NO_FATAL_FAILURE(Open(path));
  Key(VK_RIGHT);  // to Download
  ASSERT_TRUE(WaitUntil([&] { return Focused() == static_cast<int>(ChooserId::pDownload); }));
  Key(VK_SPACE);
  EXPECT_EQ(Received(client_), path);
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace qv::test
