// The take-over run against the user's choice of Windows 8 and later, on the in-memory
// registry: what it stores, what it writes and what it tells the user.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/Launcher.h"
#include "assoc/TorrentAssoc.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/FixedSystemVersion.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

constexpr const char* kSelf = "C:\\Program Files\\Quorvane\\quorvane.exe";
constexpr const char* kPrior = "C:\\Prior\\prior.exe";
constexpr const char* kFileChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent\\UserChoice";
constexpr const char* kUrlChoice = "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\magnet\\UserChoice";
// The texts are compared whole, and \r is the line break inside them.
constexpr const char* kSuccessText =
    "Torrent files and Magnet links successfully associated with\rZantrope.\r\r"
    "Open torrent file or clik on Magnet link to play it.";
constexpr const char* kFailureText =
    "Can not associate Torrent files and Magnet links with\rZantrope.\r\r"
    "Please check what you have rights to do it.";
// Build 19045 lies between the cases 18362 and 21999 of the page test, so a test that sets no
// version of its own gets the plain Settings page.
constexpr WindowsVersion kWindows10{10, 0, 19045};

// C:\Prior\prior.exe becomes "C:\Prior\prior.exe" "%1". The quotes keep a path with spaces, such
// as kSelf, together as one argument.
std::string Command(std::string_view program) { return "\"" + std::string(program) + "\" \"%1\""; }

class TakeOverRun : public ::testing::Test {
 protected:
  TakeOverRun() { Reset(); }

  // A fresh registry: the classic records name one client for both kinds, installed for all
  // users, and two more programs are there for the user to have chosen.
  void Reset() {
    // The registry override was built on the old registry, so it has to go before that registry is
    // destroyed and is set up again on the new one.
    useRegistry_.reset();
    registry_ = std::make_unique<MemoryRegistry>();
    useRegistry_.emplace(*registry_);
    // Only Quorvane's own file exists for the shell. The classic and chosen clients are missing
    // from the list, and the tests still expect them to be remembered.
    shell_.files = {kSelf};
    shell_.notifications = 0;
    // A torrent file reaches its program in two steps, from .torrent to the ProgID named there and
    // on to that ProgID's command. Magnet has its command directly below the scheme's key.
    PutClasses(RegRoot::LocalMachine, ".torrent", "", "Classic.Torrent");
    PutClasses(RegRoot::LocalMachine, "Classic.Torrent\\Shell\\Open\\Command", "", Command("C:\\Classic\\classic.exe"));
    PutClasses(RegRoot::LocalMachine, "Magnet\\Shell\\Open\\Command", "", Command("C:\\Classic\\classic.exe"));
    PutClasses(RegRoot::LocalMachine, "Chosen.Torrent\\Shell\\Open\\Command", "", Command("C:\\Chosen\\chosen.exe"));
    PutClasses(RegRoot::LocalMachine, "Chosen.Url\\Shell\\Open\\Command", "", Command("C:\\Chosen\\chosen.exe"));
    // This ProgID gets no Shell\Open\Command on purpose, so a choice of it leads to no program
    // path.
    PutClasses(RegRoot::LocalMachine, "AppX4hxtad77fbk3jkkeerkrm0ze94wjf3s9", "", "Store app");
    // A client is already remembered for both kinds, and it differs from the classic and the
    // chosen one. A test can therefore tell a run that kept the stored value (kPrior) from one
    // that replaced it, even with an empty string.
    SaveDefaultAssociation(kPrior, false);
    SaveDefaultAssociation(kPrior, true);
  }

  void Put(RegRoot root, const std::string& path, std::string_view name, std::string_view data) {
    // String data is stored with its closing NUL, as Windows keeps REG_SZ values, and Raw cuts it
    // off again.
    registry_->CreateKey(root, path, regaccess::kAllAccess)->SetValue(name, regtype::kSz, std::string(data) + '\0');
  }
  void PutClasses(RegRoot root, const std::string& path, std::string_view name, std::string_view data) {
    Put(root, "Software\\Classes\\" + path, name, data);
  }
  // Gives nothing when the key or the value is missing, and an empty string when the value is
  // there but empty. Checks such as the one for "URL Protocol" depend on that difference.
  std::optional<std::string> Raw(RegRoot root, const std::string& path, std::string_view name = "") {
    auto key = registry_->OpenKey(root, path, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
    return std::string(data.c_str());
  }

  // Members are destroyed in reverse order, so each Use object goes before the registry or
  // recorder it was built on. The constructor body calls Reset after all of them are in place.
  std::unique_ptr<MemoryRegistry> registry_;
  std::optional<UseRegistry> useRegistry_;
  RecordingShell shell_;
  RecordingMessageBoxes boxes_;
  UseShell useShell_{shell_};
  UseMessageBoxes useBoxes_{boxes_};
  UseWindowsVersion useVersion_{kWindows10};
};

// Each choice is tried for one kind while the other kind has none.
TEST_F(TakeOverRun, TheUsersChoiceDecidesWhatIsRememberedAndWhatIsReported) {
  struct Case {
    const char* label;
    std::optional<const char*> progId;  // nothing: the choice key has no ProgId
    bool choiceKey;
    const char* clientAfterwards;
    const char* stillOpensWith;  // nullptr: success
  };
  // "%s" stands for the kind and is filled in below. A ProgID without it is used unchanged for
  // both kinds.
  const Case cases[] = {
      {"no choice", std::nullopt, false, "C:\\Classic\\classic.exe", nullptr},
      {"a choice key without ProgId", std::nullopt, true, "C:\\Classic\\classic.exe", nullptr},
      {"a choice of another client", "Chosen.%s", true, "C:\\Chosen\\chosen.exe", " with chosen\r"},
      {"a choice of Quorvane's own ProgID", "Quorvane.%s", true, kPrior, nullptr},
      {"a choice of a ProgID without command", "AppX4hxtad77fbk3jkkeerkrm0ze94wjf3s9", true, "",
       " with \"AppX4hxtad77fbk3jkkeerkrm0ze94wjf3s9\"\r"},
  };
  for (const bool magnet : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(magnet ? "magnet: " : "torrent: ") + c.label);
      Reset();
      // Reset makes a new registry but leaves the recorded boxes and launches alone, so without
      // this the previous case would be counted again.
      boxes_.boxes.clear();
      shell_.launches.clear();
      // The answer is No, so even a case that asks the question must not open a page.
      boxes_.answer = false;
      const char* choiceKey = magnet ? kUrlChoice : kFileChoice;
      // The Hash has two uses: it creates the key for the case that has no ProgId, and its
      // unchanged data shows afterwards that the run left the key alone.
      if (c.choiceKey) Put(RegRoot::CurrentUser, choiceKey, "Hash", "x1Y2z3");
      if (c.progId) {
        std::string progId = *c.progId;
        // "Chosen.%s" becomes Chosen.Torrent or Chosen.Url and "Quorvane.%s" becomes
        // Quorvane.Torrent or Quorvane.Magnet. The first letter picks the magnet name because the
        // two programs name that ProgID differently.
        if (const size_t kind = progId.find("%s"); kind != std::string::npos)
          progId.replace(kind, 2, magnet ? (progId[0] == 'Q' ? "Magnet" : "Url") : "Torrent");
        Put(RegRoot::CurrentUser, choiceKey, "ProgId", progId);
      }

      RunTakeOver(kSelf, false);

      // A foreign choice wins over the classic owner, and a choice without command stores an empty
      // client. With Quorvane's own ProgID chosen there is no other program to learn, so kPrior
      // stays.
      EXPECT_EQ(GetDefaultAssociation(magnet), c.clientAfterwards);
      EXPECT_EQ(GetDefaultAssociation(!magnet), "C:\\Classic\\classic.exe") << "the other kind";
      const std::string kindKey = magnet ? "Software\\Classes\\Magnet" : "Software\\Classes\\Torrent File";
      // The classic record goes to Quorvane in every case, even where the user's choice keeps
      // Windows opening another program.
      EXPECT_EQ(Raw(RegRoot::CurrentUser, kindKey + "\\Shell\\Open\\Command"), Command(kSelf)) << "classic record";
      EXPECT_EQ(Raw(RegRoot::CurrentUser, choiceKey, "Hash"), c.choiceKey ? std::optional<std::string>("x1Y2z3")
                                                                         : std::nullopt)
          << "the user's choice is never written";
      // An ASSERT, because the lines below index boxes[0]. When it fails it ends the whole test,
      // including the remaining cases.
      ASSERT_EQ(boxes_.boxes.size(), 1u);
      EXPECT_EQ(boxes_.boxes[0].caption, "Zantrope");
      if (c.stillOpensWith == nullptr) {
        EXPECT_EQ(boxes_.boxes[0].text, kSuccessText);
        EXPECT_FALSE(boxes_.boxes[0].question);
      } else {
        // For the chosen client this gives "torrent files with chosen\r": C:\Chosen\chosen.exe is
        // named without folder and extension. A ProgID without command is shown itself, in quotes.
        const std::string line = std::string(magnet ? "Magnet links" : "torrent files") + c.stillOpensWith;
        EXPECT_TRUE(boxes_.boxes[0].question);
        EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Warning);
        EXPECT_NE(boxes_.boxes[0].text.find("but Windows still opens\r" + line), std::string::npos)
            << boxes_.boxes[0].text;
        // The search includes " with", so it finds only a line saying what opens the kind. The
        // kind may still be mentioned elsewhere in the text.
        EXPECT_EQ(boxes_.boxes[0].text.find(magnet ? "torrent files with" : "Magnet links with"), std::string::npos)
            << "the kind that opens with Quorvane is not named";
      }
      EXPECT_TRUE(shell_.launches.empty()) << "No closes the box and opens nothing";
    }
  }
}

TEST_F(TakeOverRun, RegistersTheProgIdsCapabilitiesAndApplicationUnderBothRootsWithOneNotification) {
  RunTakeOver(kSelf, true);
  const std::string icon = std::string(kSelf) + ",0", caps = "Software\\Velmarc\\QuorvaneCapabilities";
  struct Expected {
    std::string key, name, data;
  };
  // The entries form a chain: RegisteredApplications names the capabilities key, its associations
  // name the ProgIDs, and those hold the command. In OpenWithProgids the ProgID is the value's
  // name and the data stays empty.
  const Expected expected[] = {
      {"Software\\Classes\\Quorvane.Torrent", "", "BitTorrent File"},
      {"Software\\Classes\\Quorvane.Torrent\\DefaultIcon", "", icon},
      {"Software\\Classes\\Quorvane.Torrent\\Shell\\Open", "", "&Open"},
      {"Software\\Classes\\Quorvane.Torrent\\Shell\\Open\\Command", "", Command(kSelf)},
      {"Software\\Classes\\Quorvane.Magnet", "", "Magnet Link"},
      {"Software\\Classes\\Quorvane.Magnet", "URL Protocol", ""},
      {"Software\\Classes\\Quorvane.Magnet\\DefaultIcon", "", icon},
      {"Software\\Classes\\Quorvane.Magnet\\Shell\\Open", "", "&Open"},
      {"Software\\Classes\\Quorvane.Magnet\\Shell\\Open\\Command", "", Command(kSelf)},
      {"Software\\Classes\\.torrent\\OpenWithProgids", "Quorvane.Torrent", ""},
      {caps, "ApplicationName", "Quorvane"},
      {caps, "ApplicationDescription", "Opens torrent files and magnet links with Zantrope or with your torrent client."},
      {caps, "ApplicationIcon", icon},
      {caps + "\\FileAssociations", ".torrent", "Quorvane.Torrent"},
      {caps + "\\URLAssociations", "magnet", "Quorvane.Magnet"},
      {"Software\\RegisteredApplications", "Quorvane", caps},
  };
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    for (const Expected& e : expected)
      EXPECT_EQ(Raw(root, e.key, e.name), e.data) << (root == RegRoot::CurrentUser ? "HKCU\\" : "HKLM\\") << e.key
                                                  << " | " << e.name;
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane\\Capabilities"), std::nullopt);
  // Two per classic record (current user, all users) and kind, one for the registration.
  EXPECT_EQ(shell_.notifications, 5);
}

TEST_F(TakeOverRun, WithoutRightsToAllUsersTheRegistrationServesThisUser) {
  // Denied only after the fixture has filled this root. Reading stays allowed, so the missing
  // value checked below means that nothing was written, not that it could not be read.
  registry_->Deny(RegRoot::LocalMachine, "Software", regaccess::kSetValue | regaccess::kCreateSubKey);
  RunTakeOver(kSelf, false);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\RegisteredApplications", "Quorvane"),
            "Software\\Velmarc\\QuorvaneCapabilities");
  EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\RegisteredApplications", "Quorvane"), std::nullopt);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  // The part under the user's root is enough for the run to count as a success.
  EXPECT_EQ(boxes_.boxes[0].text, kSuccessText);
}

TEST_F(TakeOverRun, AProgramThatFailsTheFileTestWritesNothingAndReportsFailure) {
  // Now the program's own path does not exist for the shell either, which is what makes the run
  // fail.
  shell_.files.clear();
  SaveDefaultExe("C:\\Player\\vlc.exe", false);
  RunTakeOver(kSelf, false);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, kFailureText);
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Error);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"), std::nullopt);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\RegisteredApplications", "Quorvane"), std::nullopt);
  // A run that got as far as looking up the owner would have stored the classic client here.
  EXPECT_EQ(GetDefaultAssociation(false), kPrior) << "nothing stored either";
  EXPECT_EQ(ReadDefaultExe(false), "C:\\Player\\vlc.exe");
  EXPECT_EQ(shell_.notifications, 0);
}

class TakeOverPage : public TakeOverRun {
 protected:
  // Only magnet gets a foreign choice, and it has no Hash. That is enough to make the run ask its
  // question.
  void ChooseAnotherClient() { Put(RegRoot::CurrentUser, kUrlChoice, "ProgId", "Chosen.Url"); }
};

TEST_F(TakeOverPage, YesOpensThePageOfTheWindowsVersion) {
  struct Case {
    WindowsVersion version;
    const char* file;
    const char* parameters;
    const char* place;
  };
  // The page changes at two points: versions up to 6.3 use the Control Panel, and from build 22000
  // on the address also names the registered application. Builds 21999 and 22000 test both sides
  // of that second limit.
  const Case cases[] = {
      {{6, 1, 7601}, "control.exe", "/name Microsoft.DefaultPrograms /page pageDefaultProgram",
       "Control Panel > Default Programs > Set your default programs"},
      {{6, 2, 9200}, "control.exe", "/name Microsoft.DefaultPrograms /page pageDefaultProgram",
       "Control Panel > Default Programs > Set your default programs"},
      {{6, 3, 9600}, "control.exe", "/name Microsoft.DefaultPrograms /page pageDefaultProgram",
       "Control Panel > Default Programs > Set your default programs"},
      {{10, 0, 18362}, "ms-settings:defaultapps", "", "Settings > Apps > Default apps"},
      {{10, 0, 21999}, "ms-settings:defaultapps", "", "Settings > Apps > Default apps"},
      {{10, 0, 22000}, "ms-settings:defaultapps?registeredAppUser=Quorvane", "", "Settings > Apps > Default apps"},
      {{10, 0, 26100}, "ms-settings:defaultapps?registeredAppUser=Quorvane", "", "Settings > Apps > Default apps"},
  };
  // Set once, as the loop never calls Reset. From the second case on the classic records already
  // name Quorvane, and the question still has to come because of the choice.
  ChooseAnotherClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version.major) + "." + std::to_string(c.version.minor) + "." +
                 std::to_string(c.version.build));
    // Takes the place of the fixture's version for this one case.
    UseWindowsVersion version(c.version);
    shell_.launches.clear();
    boxes_.boxes.clear();
    shell_.files = {kSelf, c.file};  // the recording shell starts what exists
    RunTakeOver(kSelf, false);
    ASSERT_EQ(boxes_.boxes.size(), 1u) << "a page that opens needs no further box";
    // The place has to stand on a line of its own, between two breaks and with a full stop.
    EXPECT_NE(boxes_.boxes[0].text.find(std::string("\r") + c.place + ".\r"), std::string::npos) << boxes_.boxes[0].text;
    ASSERT_EQ(shell_.launches.size(), 1u);
    EXPECT_EQ(shell_.launches[0], (RecordingShell::Launch{c.file, c.parameters}));
  }
}

TEST_F(TakeOverPage, APageThatCannotBeOpenedIsNamedForTheUserToFind) {
  ChooseAnotherClient();
  RunTakeOver(kSelf, false);  // the recording shell cannot start what it does not know
  // The failed attempt is recorded as well: one launch, then a second box after the question.
  ASSERT_EQ(shell_.launches.size(), 1u);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_FALSE(boxes_.boxes[1].question);
  // Both kinds are named, although only magnet has a foreign choice here.
  EXPECT_EQ(boxes_.boxes[1].text,
            "Windows could not open Settings > Apps > Default apps.\r\r"
            "Please open it yourself and choose Quorvane for .torrent and MAGNET.");
}

TEST_F(TakeOverPage, SilentShowsNothingOpensNothingAndEndsWithZero) {
  ChooseAnotherClient();
  LauncherHost host;
  host.setTitle = [](const std::string&) {};
  host.exePath = [] { return std::string(kSelf); };
  // Reaching the chooser would mean that the command line was not taken as a take-over, so the
  // call itself fails the test.
  host.runChooser = [](const std::string&) { ADD_FAILURE() << "no chooser on a take-over"; };
  EXPECT_EQ(RunLauncher({"/silent"}, host), 0);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_TRUE(shell_.launches.empty());
  // Silence affects only what is shown: the chosen client is still remembered.
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Chosen\\chosen.exe");
}

TEST_F(TakeOverRun, ASecondTakeOverFindsEverythingInPlace) {
  RunTakeOver(kSelf, true);
  // From here on a write to the torrent record would be refused under either root, so the second
  // run can report success only if it leaves that record as it is.
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    registry_->Deny(root, "Software\\Classes\\Torrent File", regaccess::kSetValue | regaccess::kCreateSubKey);
  boxes_.boxes.clear();
  RunTakeOver(kSelf, false);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, kSuccessText) << "the classic records are not written again";
  // By now the classic record names Quorvane itself. The second run must not store that as the
  // client and lose the real one.
  EXPECT_EQ(GetDefaultAssociation(false), "C:\\Classic\\classic.exe");
}

}  // namespace
}  // namespace qv::test
