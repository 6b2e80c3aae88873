// The launcher's choice among its three ways, on the in-memory registry with a recording shell.
#include <gtest/gtest.h>

#include "app/Launcher.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/HandOffMark.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

// Runs RunLauncher on an in-memory registry, a shell that records launches and message boxes that
// are only recorded. The chooser and settings callbacks just count their calls, so a test reads
// the way a run went from the counters, the launches and the boxes. GoogleTest builds a new
// fixture for each test, so stored settings don't carry over between tests, only between runs
// inside one test.
class Launcher : public ::testing::Test {
 protected:
  // reportError stays unset here, which UsableRememberedProgram allows by checking it before the
  // call, and startedByHandOff keeps its default of false. A test that needs either one sets it on
  // host_ before Run.
  Launcher() {
    host_.setTitle = [this](const std::string& title) { titles_.push_back(title); };
    // The take-over checks that this path exists, so tests that expect it to succeed must list the
    // path in shell_.files first.
    host_.exePath = [] { return std::string("C:\\Program Files\\Quorvane\\quorvane.exe"); };
    // Keeps the argument of the latest run only, and nothing clears it between runs, so a test
    // that loops relies on the chooser having run again.
    host_.runChooser = [this](const std::string& unstarted) {
      ++chooserRuns_;
      unstartedProgram_ = unstarted;
    };
    host_.shiftHeld = [this] { return shiftHeld_; };
    host_.runSettings = [this] {
      ++settingsRuns_;
      return 0;
    };
  }

  int Run(std::vector<std::string> arguments) { return RunLauncher(arguments, host_); }

  // The fakes stand before the Use objects built from them. Members are constructed in this order
  // and destroyed in reverse, so each fake outlives the object that refers to it.
  MemoryRegistry registry_;
  RecordingShell shell_;
  RecordingMessageBoxes boxes_;
  UseRegistry useRegistry_{registry_};
  UseShell useShell_{shell_};
  UseMessageBoxes useBoxes_{boxes_};
  LauncherHost host_;
  std::vector<std::string> titles_;
  int chooserRuns_ = 0;
  int settingsRuns_ = 0;
  std::string unstartedProgram_;
  bool shiftHeld_ = false;
};

// ChooseLaunchWay depends on its arguments alone, so this table needs no fixture, registry or
// shell.
TEST(ChooseLaunchWay, FollowsTheFirstArgumentTheRememberedProgramAndShift) {
  struct Case {
    std::vector<std::string> arguments;
    std::string remembered;
    bool shift;
    LaunchWay way;
  };
  // The flag must match whole: "/silent " with a trailing space is treated as something to open.
  // The last row holds one empty argument, which is not the same as no arguments: the list is not
  // empty, so the result is Chooser and not TakeOver.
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
  // The second parameter picks the kind: false stores the program for torrents, true the one for
  // magnet links.
  SaveDefaultExe("C:\\Player\\p.exe", false);
  // RunLauncher asks FileExists before it starts anything; without this entry the run would end in
  // the chooser.
  shell_.files = {"C:\\Player\\p.exe"};
  EXPECT_EQ(Run({"C:\\My Files\\a.torrent"}), 0);
  ASSERT_EQ(shell_.launches.size(), 1u);
  // The path contains a space, so the parameters must carry it in quotes for the player to receive
  // it as one argument.
  EXPECT_EQ(shell_.launches[0], (RecordingShell::Launch{"C:\\Player\\p.exe", "\"C:\\My Files\\a.torrent\"", true, true}));
  EXPECT_EQ(chooserRuns_, 0);
  EXPECT_EQ(titles_, std::vector<std::string>{"Quorvane"});
}

TEST_F(Launcher, ShiftHeldOpensTheChooserAndKeepsTheRememberedProgram) {
  SaveDefaultExe("C:\\Player\\p.exe", false);
  shell_.files = {"C:\\Player\\p.exe"};
  // RunLauncher first works out the way as if Shift were up. That gives HandOff here, so the key
  // is read, and the second call to ChooseLaunchWay turns the way into Chooser.
  shiftHeld_ = true;
  EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(chooserRuns_, 1);
  EXPECT_EQ(ReadDefaultExe(false), "C:\\Player\\p.exe");
}

TEST_F(Launcher, MagnetSchemeInCapitalsSelectsTheMagnetProgram) {
  // Both kinds are stored and both files exist, so choosing by the wrong kind would show up as a
  // launch of t.exe.
  SaveDefaultExe("C:\\t.exe", false);
  SaveDefaultExe("C:\\m.exe", true);
  shell_.files = {"C:\\t.exe", "C:\\m.exe"};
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

// A remembered program that cannot start brings the chooser back, told which one it was, and
// stays remembered until the user chooses again.
TEST_F(Launcher, ARememberedProgramThatCannotStartOpensTheChooserNamingIt) {
  struct Case {
    const char* what;
    bool exists;
    bool refused;
    size_t launches;
  };
  // The launch counts tell the two failures apart. For a missing file the FileExists test fails
  // and no start is tried, giving 0; a program that refuses is tried once and recorded, giving 1.
  // Both then reach the chooser with the program's path.
  const Case cases[] = {{"gone", false, false, 0}, {"refusing to start", true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigning a fresh value empties the files, refusals and launches of the earlier case while
    // keeping the same object that useShell_ was built with.
    shell_ = RecordingShell();
    chooserRuns_ = 0;
    SaveDefaultExe("C:\\Player\\p.exe", false);
    if (c.exists) shell_.files = {"C:\\Player\\p.exe"};
    if (c.refused) shell_.refused = {"C:\\Player\\p.exe"};
    EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
    EXPECT_EQ(shell_.launches.size(), c.launches);
    EXPECT_EQ(chooserRuns_, 1);
    EXPECT_EQ(unstartedProgram_, "C:\\Player\\p.exe");
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(ReadDefaultExe(false), "C:\\Player\\p.exe");
  }
}

// Handing on to this program, a copy of it or its uninstaller would start them without end
// (or the uninstall): such a remembered program counts as none.
TEST_F(Launcher, NeverHandsOnToItselfACopyOrItsUninstaller) {
  const std::string self = host_.exePath();
  // Covers the running program itself, the same path in other letter case, a copy in another
  // folder, and an uninstaller beside each of the two.
  const std::string refused[] = {self, "c:\\program files\\QUORVANE\\Quorvane.EXE", "D:\\Copy\\quorvane.exe",
                                 "C:\\Program Files\\Quorvane\\uninstall.exe", "D:\\Copy\\Uninstall.exe"};
  for (const std::string& remembered : refused) {
    SCOPED_TRACE(remembered);
    shell_ = RecordingShell();
    // The remembered file is listed as existing, so an empty launch list proves the refusal and
    // not a missing file. D:\Copy\quorvane.exe is there so that the uninstaller in that folder has
    // the program beside it; D:\Other below has no such neighbour, and its uninstaller is
    // launched.
    shell_.files = {self, remembered, "D:\\Copy\\quorvane.exe"};
    chooserRuns_ = 0;
    SaveDefaultExe(remembered, false);
    EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
    EXPECT_TRUE(shell_.launches.empty());
    EXPECT_EQ(chooserRuns_, 1);
    EXPECT_EQ(unstartedProgram_, "") << "no complaint: the chooser simply opens";
  }
  // An uninstaller of something else is a program like any other.
  shell_ = RecordingShell();
  shell_.files = {"D:\\Other\\uninstall.exe"};
  SaveDefaultExe("D:\\Other\\uninstall.exe", false);
  Run({"C:\\a.torrent"});
  EXPECT_EQ(shell_.launches.size(), 1u);
}

// The mark goes with the program started, and only for the start: the guard that holds
// whatever the registry says.
TEST_F(Launcher, MarksItsHandOffAndAMarkedRunNeverHandsOffAgain) {
  SaveDefaultExe("C:\\Player\\p.exe", false);
  shell_.files = {"C:\\Player\\p.exe"};
  Run({"C:\\a.torrent"});
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_TRUE(shell_.launches[0].handOffMarked);
  EXPECT_FALSE(HandOffMarked()) << "the mark is gone once the program started";

  // The registry still holds the same usable program, so the mark alone makes the difference. The
  // first run opened no chooser, which is why the count below is 1 after both runs.
  host_.startedByHandOff = true;
  EXPECT_EQ(Run({"C:\\a.torrent"}), 0);
  EXPECT_EQ(shell_.launches.size(), 1u) << "no second hand-off";
  EXPECT_EQ(chooserRuns_, 1);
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
  // Writes the default value of a key under the machine's classes. The terminating zero is
  // appended by hand because SetValue takes the raw data of the value.
  auto put = [this](const std::string& path, std::string_view data) {
    registry_.CreateKey(RegRoot::LocalMachine, "Software\\Classes\\" + path, regaccess::kAllAccess)
        ->SetValue("", regtype::kSz, std::string(data) + '\0');
  };
  // The torrent type names a class that holds the command, while the magnet protocol holds its
  // command directly, so the two earlier owners are found by different routes.
  put(".torrent", "Client.Torrent");
  put("Client.Torrent\\Shell\\Open\\Command", "\"C:\\Client\\client.exe\" \"%1\"");
  put("Magnet\\Shell\\Open\\Command", "\"C:\\Client\\client.exe\" \"%1\"");
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(GetAssociation(".torrent"), "\"" + self + "\" \"%1\"");
  EXPECT_EQ(GetProtocolHandler("Magnet"), "\"" + self + "\" \"%1\"");
  // What is remembered is the program's path alone: the stored command "C:\Client\client.exe" "%1"
  // becomes C:\Client\client.exe, without quotes or parameter.
  EXPECT_EQ(GetDefaultAssociation(false), "C:\\Client\\client.exe");
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Client\\client.exe");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Information);
}

// Denied per-user classes: nothing could be associated, which must not pass for success.
TEST_F(Launcher, AFailedTakeOverShowsTheErrorBoxAndSkipsTheRemainingSteps) {
  shell_.files = {host_.exePath()};
  SaveDefaultExe("C:\\t.exe", false);
  // Only the user's classes are denied; the settings key stays writable. The remembered program
  // therefore survives because RunTakeOver writes the associations before it clears the remembered
  // programs, not because clearing was impossible.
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

// A remembered program of the wrong type is said once, then counts as none: the chooser
// opens. The take-over needs no remembered program and mends them with proper empty strings.
TEST_F(Launcher, AWrongTypedRememberedProgramIsReportedOnceThenTheChooserOpens) {
  // The lengths are given because the data contains zero bytes, at which a plain literal would be
  // cut off. The last one is 8 characters of path plus 2 zeros, 10 bytes.
  const std::pair<uint32_t, std::string> wrong[] = {
      {regtype::kDword, std::string("\1\0\0\0", 4)},
      {regtype::kBinary, std::string("\xC0\0", 2)},
      {regtype::kMultiSz, std::string("C:\\a.exe\0\0", 10)},
  };
  std::vector<std::string> reports;
  // The error arrives as an exception_ptr, so it has to be rethrown to read its message.
  host_.reportError = [&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const ERegistryException& e) {
      reports.push_back(e.Message());
    }
  };
  shell_.files = {host_.exePath()};
  for (const auto& [setting, argument] : {std::pair<std::string, std::string>{"DefaultExe", "C:\\a.torrent"},
                                          {"DefaultExeMagnet", "magnet:?xt=urn:btih:1"}}) {
    for (const auto& [type, data] : wrong) {
      SCOPED_TRACE(setting + " of type " + std::to_string(type));
      auto key = registry_.CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess);
      key->SetValue(setting, type, data);
      reports.clear();
      chooserRuns_ = 0;
      EXPECT_EQ(Run({argument}), 0);
      EXPECT_EQ(reports, std::vector<std::string>{"Invalid data type for '" + setting + "'"});
      EXPECT_EQ(chooserRuns_, 1);
      EXPECT_TRUE(shell_.launches.empty());

      // The value still has the wrong type here. The reports are not cleared before this run, so a
      // count still at 1 shows that the take-over did not trip over it.
      EXPECT_EQ(Run({}), 0) << "the take-over";
      EXPECT_EQ(reports.size(), 1u) << "nothing more to report";
      uint32_t type_after = 0;
      std::string data_after;
      // Queries the raw value because the type matters as well as the text: the take-over must
      // leave a string behind, not just something that reads as empty.
      ASSERT_TRUE(key->QueryValue(setting, type_after, data_after));
      EXPECT_EQ(type_after, regtype::kSz);
      EXPECT_EQ(ReadDefaultExe(setting == "DefaultExeMagnet"), "");
      boxes_.boxes.clear();
    }
  }
}

// "/settings" first, in any letter case, opens the settings window and nothing else: no
// take-over, no chooser, nothing launched. Anywhere else, or with anything around it, it is
// a torrent path as any other unknown text.
TEST_F(Launcher, SettingsFirstOpensTheSettingsWindowAndNothingElse) {
  struct Case {
    std::vector<std::string> arguments;
    bool settings;
  };
  // In the third row "/settings" wins over "/silent" because RunLauncher tests it before the
  // installer's options.
  const Case cases[] = {
      {{"/settings"}, true},
      {{"/SETTINGS"}, true},
      {{"/Settings", "/silent"}, true},
      {{"/settings", "C:\\a.torrent"}, true},
      {{"/settings "}, false},
      {{"x/settings"}, false},
      {{"/setting"}, false},
      {{"C:\\a.torrent", "/settings"}, false},
  };
  // Stores both values up front so that the snapshot taken next already contains them, and each
  // run is compared with that same state.
  SaveDefaultExe("", false);
  SaveDefaultExe("", true);
  const auto before = registry_.Snapshot(RegRoot::CurrentUser);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    settingsRuns_ = chooserRuns_ = 0;
    // Returns 7 so that the window's own exit code can be told from the 0 of a run that ends in
    // the chooser.
    host_.runSettings = [this] {
      ++settingsRuns_;
      return 7;
    };
    EXPECT_EQ(Run(c.arguments), c.settings ? 7 : 0) << "the settings window's exit code";
    EXPECT_EQ(settingsRuns_, c.settings ? 1 : 0);
    EXPECT_EQ(chooserRuns_, c.settings ? 0 : 1);
    EXPECT_TRUE(shell_.launches.empty());
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ(registry_.Snapshot(RegRoot::CurrentUser), before);
    // This registry starts empty and the test writes only to the user's part, so anything found
    // here would come from a take-over.
    EXPECT_TRUE(registry_.Snapshot(RegRoot::LocalMachine).empty());
  }
}

}  // namespace
}  // namespace qv::test
