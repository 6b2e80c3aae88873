// The launcher's choice among its three ways, on the in-memory registry with a recording shell.
#include <gtest/gtest.h>

#include "app/Launcher.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

class Launcher : public ::testing::Test {
 protected:
  Launcher() {
    host_.setTitle = [this](const std::string& title) { titles_.push_back(title); };
    host_.exePath = [] { return std::string("C:\\Program Files\\Quorvane\\quorvane.exe"); };
    host_.runChooser = [this](const std::string& unstarted) {
      ++chooserRuns_;
      unstartedProgram_ = unstarted;
    };
    host_.shiftHeld = [this] { return shiftHeld_; };
  }

  int Run(std::vector<std::string> arguments) { return RunLauncher(arguments, host_); }

  MemoryRegistry registry_;
  RecordingShell shell_;
  RecordingMessageBoxes boxes_;
  UseRegistry useRegistry_{registry_};
  UseShell useShell_{shell_};
  UseMessageBoxes useBoxes_{boxes_};
  LauncherHost host_;
  std::vector<std::string> titles_;
  int chooserRuns_ = 0;
  std::string unstartedProgram_;
  bool shiftHeld_ = false;
};

TEST(ChooseLaunchWay, FollowsTheFirstArgumentTheRememberedProgramAndShift) {
  struct Case {
    std::vector<std::string> arguments;
    std::string remembered;
    bool shift;
    LaunchWay way;
  };
  const Case cases[] = {
      {{}, "", false, LaunchWay::TakeOver},
      {{}, "C:\\p.exe", false, LaunchWay::TakeOver},
      {{}, "C:\\p.exe", true, LaunchWay::TakeOver},
      {{"/silent"}, "C:\\p.exe", false, LaunchWay::TakeOver},
      {{"/silent"}, "C:\\p.exe", true, LaunchWay::TakeOver},
      {{"/SILENT"}, "", false, LaunchWay::TakeOver},
      {{"/Silent"}, "", true, LaunchWay::TakeOver},
      {{"/silent "}, "", false, LaunchWay::Chooser},
      {{"x/silent"}, "", false, LaunchWay::Chooser},
      {{"C:\\a.torrent", "/silent"}, "", false, LaunchWay::Chooser},
      {{"C:\\a.torrent"}, "C:\\p.exe", false, LaunchWay::HandOff},
      {{"C:\\a.torrent"}, "C:\\p.exe", true, LaunchWay::Chooser},
      {{"C:\\a.torrent"}, "", true, LaunchWay::Chooser},
      {{"magnet:?xt=urn:btih:1"}, "C:\\p.exe", true, LaunchWay::Chooser},
      {{""}, "", false, LaunchWay::Chooser},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseLaunchWay(c.arguments, c.remembered, c.shift), c.way)
        << (c.arguments.empty() ? "<none>" : c.arguments.front()) << " / " << c.remembered << " / shift "
        << c.shift;
}

// The program is started right after the right to come to the front was handed on.
TEST_F(Launcher, HandsATorrentToTheRememberedProgramWithoutAWindowAndLetsItToTheFront) {
  SaveDefaultExe("C:\\Player\\p.exe", false);
  shell_.files = {"C:\\Player\\p.exe"};
  EXPECT_EQ(Run({"C:\\My Files\\a.torrent"}), 0);
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0], (RecordingShell::Launch{"C:\\Player\\p.exe", "\"C:\\My Files\\a.torrent\"", true}));
  EXPECT_EQ(chooserRuns_, 0);
  EXPECT_EQ(titles_, std::vector<std::string>{"Quorvane"});
}

TEST_F(Launcher, ShiftHeldOpensTheChooserAndKeepsTheRememberedProgram) {
  SaveDefaultExe("C:\\Player\\p.exe", false);
  shell_.files = {"C:\\Player\\p.exe"};
  shiftHeld_ = true;
  EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(chooserRuns_, 1);
  EXPECT_EQ(ReadDefaultExe(false), "C:\\Player\\p.exe");
}

TEST_F(Launcher, MagnetSchemeInCapitalsSelectsTheMagnetProgram) {
  SaveDefaultExe("C:\\t.exe", false);
  SaveDefaultExe("C:\\m.exe", true);
  Run({"MAGNET:?xt=urn:btih:1"});
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, "C:\\m.exe");
}

TEST_F(Launcher, OnlyAMagnetProgramStoredOpensTheChooserForATorrent) {
  SaveDefaultExe("C:\\m.exe", true);
  EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(chooserRuns_, 1);
}

TEST_F(Launcher, AMissingRememberedProgramEndsTheRunSilently) {
  SaveDefaultExe("C:\\gone.exe", false);
  EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
  EXPECT_EQ(shell_.launches.size(), 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(chooserRuns_, 0);
}

TEST_F(Launcher, SilentTakeOverForgetsTheRememberedProgramsAndLaunchesNothing) {
  shell_.files = {host_.exePath()};
  SaveDefaultExe("C:\\t.exe", false);
  SaveDefaultExe("C:\\m.exe", true);
  EXPECT_EQ(Run({"/SILENT"}), 0);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(ReadDefaultExe(false), "");
  EXPECT_EQ(ReadDefaultExe(true), "");
}

TEST_F(Launcher, TakeOverWithoutArgumentReportsSuccess) {
  shell_.files = {host_.exePath()};
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Zantrope");
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(boxes_.boxes[0].text,
            "Torrent files and Magnet links successfully associated with\rZantrope.\r\r"
            "Open torrent file or clik on Magnet link to play it.");
}

TEST_F(Launcher, TakeOverGivesTheAssociationsToTheProgramAndRemembersTheEarlierOwners) {
  const std::string self = host_.exePath();
  shell_.files = {self};
  auto put = [this](const std::string& path, std::string_view data) {
    registry_.CreateKey(RegRoot::LocalMachine, "Software\\Classes\\" + path, regaccess::kAllAccess)
        ->SetValue("", regtype::kSz, std::string(data) + '\0');
  };
  put(".torrent", "Client.Torrent");
  put("Client.Torrent\\Shell\\Open\\Command", "\"C:\\Client\\client.exe\" \"%1\"");
  put("Magnet\\Shell\\Open\\Command", "\"C:\\Client\\client.exe\" \"%1\"");
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(GetAssociation(".torrent"), "\"" + self + "\" \"%1\"");
  EXPECT_EQ(GetProtocolHandler("Magnet"), "\"" + self + "\" \"%1\"");
  EXPECT_EQ(GetDefaultAssociation(false), "C:\\Client\\client.exe");
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Client\\client.exe");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Information);
}

// Denied per-user classes: nothing could be associated, which must not pass for success.
TEST_F(Launcher, AFailedTakeOverShowsTheErrorBoxAndSkipsTheRemainingSteps) {
  shell_.files = {host_.exePath()};
  SaveDefaultExe("C:\\t.exe", false);
  registry_.Deny(RegRoot::CurrentUser, "Software\\Classes", regaccess::kSetValue | regaccess::kCreateSubKey);
  EXPECT_EQ(Run({}), kExitNotWritten);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Zantrope");
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Error);
  EXPECT_EQ(boxes_.boxes[0].text,
            "Can not associate Torrent files and Magnet links with\rZantrope.\r\r"
            "Please check what you have rights to do it.");
  EXPECT_EQ(ReadDefaultExe(false), "C:\\t.exe") << "the remembered programs are forgotten only after success";
}

TEST_F(Launcher, AFailedSilentTakeOverShowsNothingAndEndsNonZero) {
  shell_.files = {host_.exePath()};
  registry_.Deny(RegRoot::CurrentUser, "Software\\Classes", regaccess::kSetValue | regaccess::kCreateSubKey);
  EXPECT_EQ(Run({"/sILENT"}), kExitNotWritten);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(chooserRuns_, 0);
}

TEST_F(Launcher, ARegistryFailureOutsideTheTakeOverLeavesTheLauncher) {
  registry_.CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess)
      ->SetValue("DefaultExe", regtype::kDword, std::string(4, '\0'));
  EXPECT_THROW(Run({"C:\\a.torrent"}), ERegistryException);
  EXPECT_EQ(chooserRuns_, 0);
}

}  // namespace
}  // namespace qv::test
