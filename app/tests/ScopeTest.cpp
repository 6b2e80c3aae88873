// The installer's runs on the in-memory registry: the scope options, the scope of a take-over
// by hand, the exact give-back from the backup under every root, installations of both scopes
// side by side, and the exit codes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "app/Launcher.h"
#include "assoc/AssocBackup.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/RegistryMemory.h"
#include "platform/RtlText.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

// Drives RunLauncher with installer command lines and compares the in-memory registry afterwards
// with snapshots, with the open commands read back and with the exit code. The fixture seeds
// another client's records under LocalMachine; the path passed to Run decides which copy of the
// program is running, per-user or all-users. Registry, shell and message boxes are fixture
// members, so state carries over from one run to the next inside a test: an install has to precede
// the uninstall that is checked, and a loop has to undo what it denied or stored before its next
// pass.
constexpr const char* kUserCopy = "C:\\Users\\u\\AppData\\Local\\Programs\\Zantrope\\quorvane.exe";
constexpr const char* kMachineCopy = "C:\\Program Files\\Zantrope\\quorvane.exe";
constexpr const char* kFetcher = "C:\\Tools\\Fetcher\\fetcher.exe";

// The first argument decides whether options are read at all: {"/silent", "/users"} sets silent
// and ignores the unknown word, while {"/user", "/silent"} sets nothing because a scope cannot
// come first. Naming both scopes leaves scope at Both, the same value as naming none, so
// conflictingScope is what tells the two apart.
TEST(ParseCommandLine, OptionsAfterTheFirstArgumentInAnyOrderAndCase) {
  struct Case {
    std::vector<std::string> arguments;
    bool unregister, silent;
    AssocScope scope;
    bool conflicting;
  };
  const Case cases[] = {
      {{}, false, false, AssocScope::Both, false},
      {{"/silent"}, false, true, AssocScope::Both, false},
      {{"/SILENT", "/User"}, false, true, AssocScope::CurrentUser, false},
      {{"/silent", "/ALLUSERS"}, false, true, AssocScope::AllUsers, false},
      {{"/unregister"}, true, false, AssocScope::Both, false},
      {{"/unregister", "/user", "/silent"}, true, true, AssocScope::CurrentUser, false},
      {{"/Unregister", "/AllUsers", "/Silent"}, true, true, AssocScope::AllUsers, false},
      {{"/unregister", "/silent", "/user", "/allusers"}, true, true, AssocScope::Both, true},
      {{"/silent", "/users"}, false, true, AssocScope::Both, false},
      {{"/user", "/silent"}, false, false, AssocScope::Both, false},  // an argument to open, not an option
      {{"C:\\a.torrent", "/user"}, false, false, AssocScope::Both, false},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& argument : c.arguments) label += argument + " ";
    SCOPED_TRACE(label);
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.unregister, c.unregister);
    EXPECT_EQ(command.silent, c.silent);
    EXPECT_EQ(command.scope, c.scope);
    EXPECT_EQ(command.conflictingScope, c.conflicting);
  }
}

class InstallerRuns : public ::testing::Test {
 protected:
  InstallerRuns() { Reset(); }

  // A client with its own ProgID and arguments, installed for all users.
  void Reset() {
    useRegistry_.reset();
    registry_ = std::make_unique<MemoryRegistry>();
    useRegistry_.emplace(*registry_);
    shell_.files = {kUserCopy, kMachineCopy, kFetcher};
    // Keys every Windows has.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
      for (const char* key : {"Software\\Classes", "Software\\RegisteredApplications"})
        registry_->CreateKey(root, key, regaccess::kAllAccess);
    PutClasses(RegRoot::LocalMachine, ".torrent", "", "Fetcher.Torrent");
    PutClasses(RegRoot::LocalMachine, "Fetcher.Torrent\\DefaultIcon", "", std::string(kFetcher) + ",1");
    PutClasses(RegRoot::LocalMachine, "Fetcher.Torrent\\Shell\\Open\\Command", "",
               "\"" + std::string(kFetcher) + "\" --add \"%1\"");
    PutClasses(RegRoot::LocalMachine, "Magnet", "", "URL:Magnet");
    PutClasses(RegRoot::LocalMachine, "Magnet", "URL Protocol", "");
    PutClasses(RegRoot::LocalMachine, "Magnet\\Shell\\Open\\Command", "",
               "\"" + std::string(kFetcher) + "\" --magnet \"%1\"");
  }

  void PutClasses(RegRoot root, const std::string& path, std::string_view name, std::string_view data) {
    registry_->CreateKey(root, "Software\\Classes\\" + path, regaccess::kAllAccess)
        ->SetValue(name, regtype::kSz, std::string(data) + '\0');
  }
  std::optional<std::string> Command(RegRoot root, const std::string& progId) {
    auto key = registry_->OpenKey(root, "Software\\Classes\\" + progId + "\\Shell\\Open\\Command", regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue("", type, data)) return std::nullopt;
    return std::string(data.c_str());
  }

  // A root's keys and values, the settings themselves aside: Setup keeps or deletes them.
  std::map<std::string, MemoryRegistry::Value> WithoutSettings(RegRoot root) {
    auto snapshot = registry_->Snapshot(root);
    std::erase_if(snapshot, [](const auto& entry) {
      const std::string key = entry.first.substr(0, entry.first.find('|'));
      return key == "Software\\Velmarc" || key == "Software\\Velmarc\\Quorvane";
    });
    return snapshot;
  }
  // The uninstall entry Setup writes for the installation in that folder.
  void PutEntry(RegRoot root, const std::string& folder) {
    registry_->CreateKey(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane", regaccess::kAllAccess)
        ->SetValue("InstallLocation", regtype::kSz, folder + '\0');
  }
  // What a take-over by hand wrote before it kept to the installation's scope: the copy's
  // records, their backup and its registration under the other root as well.
  void TakeOverAlsoUnder(const std::string& self, AssocScope scope) {
    const TakeOverOptions options{scope, self};
    SetTorrentAssociation(self, options);
    SetMagnetAssociation(self, options);
    RegisterDefaultApps(self, scope);
  }

  int Run(const std::string& self, std::vector<std::string> arguments) {
    LauncherHost host;
    host.setTitle = [](const std::string&) {};
    host.exePath = [self] { return self; };
    host.runChooser = [](const std::string&) { ADD_FAILURE() << "no chooser in an installer's run"; };
    return RunLauncher(arguments, host);
  }

  std::unique_ptr<MemoryRegistry> registry_;
  std::optional<UseRegistry> useRegistry_;
  RecordingShell shell_;
  RecordingMessageBoxes boxes_;
  UseShell useShell_{shell_};
  UseMessageBoxes useBoxes_{boxes_};
};

TEST_F(InstallerRuns, PerUserInstallAndUninstallLeaveBothRootsAsTheyWere) {
  const auto machineBefore = registry_->Snapshot(RegRoot::LocalMachine);
  const auto userBefore = registry_->Snapshot(RegRoot::CurrentUser);

  ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
  EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore) << "a per-user install writes nothing there";
  EXPECT_EQ(Command(RegRoot::CurrentUser, "Torrent File"), "\"" + std::string(kUserCopy) + "\" \"%1\"");
  EXPECT_EQ(GetDefaultAssociation(false), kFetcher);
  EXPECT_EQ(GetDefaultAssociation(true), kFetcher);

  ASSERT_EQ(Run(kUserCopy, {"/unregister", "/silent", "/user"}), kExitSuccess);
  EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore);
  auto userAfter = registry_->Snapshot(RegRoot::CurrentUser);
  // The settings key is the uninstaller's to delete.
  std::erase_if(userAfter, [](const auto& entry) { return entry.first.rfind("Software\\Velmarc", 0) == 0; });
  EXPECT_EQ(userAfter, userBefore);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(InstallerRuns, ValuesTheClientChangedSinceStayAndTheRestComesBack) {
  ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
  // The client's update takes the magnet: links back for this user.
  PutClasses(RegRoot::CurrentUser, "Magnet\\Shell\\Open\\Command", "", "\"C:\\Tools\\Fetcher2\\fetcher.exe\" \"%1\"");
  ASSERT_EQ(Run(kUserCopy, {"/unregister", "/silent", "/user"}), kExitSuccess);
  EXPECT_EQ(Command(RegRoot::CurrentUser, "Magnet"), "\"C:\\Tools\\Fetcher2\\fetcher.exe\" \"%1\"");
  EXPECT_EQ(Command(RegRoot::CurrentUser, "Torrent File"), std::nullopt);
  EXPECT_EQ(registry_->OpenKey(RegRoot::CurrentUser, "Software\\Classes\\.torrent", regaccess::kRead), nullptr);
}

// A new Wine prefix has neither a classes key nor a list of registered applications for the
// user, and none of the latter for the machine: the keys the take-over had to make go with the
// uninstall, while those that were there stay, empty or not, and so does one that another
// program wrote into meanwhile.
TEST_F(InstallerRuns, KeysTheTakeOverMadeGoWithTheUninstallAndThoseThatWereThereStay) {
  enum class Before { Missing, Empty };
  struct Case {
    const char* label;
    const char* scope;  // the option of the take-over and of the unregister; null: none
    Before keys;
    bool otherProgramMeanwhile;  // registers itself beside Quorvane before the uninstall
  };
  const Case cases[] = {
      {"per user, missing", "/user", Before::Missing, false},
      {"per user, there and empty", "/user", Before::Empty, false},
      {"per user, missing, another program registered meanwhile", "/user", Before::Missing, true},
      {"all users, missing", "/allusers", Before::Missing, false},
      {"all users, there and empty", "/allusers", Before::Empty, false},
      {"not installed by Setup, missing", nullptr, Before::Missing, false},
  };
  const std::string registered(kRegisteredApplicationsKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    if (c.keys == Before::Missing) {
      // The client's records keep the machine's classes key.
      registry_->DeleteKeyTree(RegRoot::CurrentUser, "Software\\Classes");
      for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) registry_->DeleteKeyTree(root, registered);
    }
    const bool allUsers = c.scope != nullptr && std::string(c.scope) == "/allusers";
    const RegRoot root = allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    std::vector<std::string> takeOver{"/silent"}, unregister{"/unregister", "/silent"};
    if (c.scope != nullptr) {
      takeOver.push_back(c.scope);
      unregister.push_back(c.scope);
    }
    auto userBefore = WithoutSettings(RegRoot::CurrentUser);
    auto machineBefore = registry_->Snapshot(RegRoot::LocalMachine);
    ASSERT_EQ(Run(kUserCopy, takeOver), kExitSuccess);
    ASSERT_NE(registry_->OpenKey(root, registered, regaccess::kRead), nullptr) << "made by the take-over";
    if (c.otherProgramMeanwhile) {
      const std::string capabilities = std::string("Software\\Fetcher\\Capabilities") + '\0';
      registry_->CreateKey(root, registered, regaccess::kAllAccess)->SetValue("Fetcher", regtype::kSz, capabilities);
      auto& before = allUsers ? machineBefore : userBefore;
      before[registered] = {};
      before[registered + "|Fetcher"] = {regtype::kSz, capabilities};
    }

    EXPECT_EQ(Run(kUserCopy, unregister), kExitSuccess);

    EXPECT_EQ(WithoutSettings(RegRoot::CurrentUser), userBefore);
    EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore);
  }
}

TEST_F(InstallerRuns, InstallationsOfBothScopesEachRemoveOnlyTheirOwn) {
  for (const bool userFirst : {true, false}) {
    SCOPED_TRACE(userFirst ? "per-user uninstalled first" : "all-users uninstalled first");
    ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
    ASSERT_EQ(Run(kMachineCopy, {"/silent", "/allusers"}), kExitSuccess);
    const char* first = userFirst ? kUserCopy : kMachineCopy;
    const char* second = userFirst ? kMachineCopy : kUserCopy;
    const RegRoot firstRoot = userFirst ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    const RegRoot secondRoot = userFirst ? RegRoot::LocalMachine : RegRoot::CurrentUser;

    ASSERT_EQ(Run(first, {"/unregister", "/silent", userFirst ? "/user" : "/allusers"}), kExitSuccess);

    const std::string secondCommand = "\"" + std::string(second) + "\" \"%1\"";
    for (const char* progId : {"Torrent File", "Magnet", "Quorvane.Torrent", "Quorvane.Magnet"})
      EXPECT_EQ(Command(secondRoot, progId), secondCommand) << progId << " of the other installation";
    EXPECT_NE(registry_->OpenKey(secondRoot, "Software\\Velmarc\\QuorvaneCapabilities", regaccess::kRead), nullptr);
    EXPECT_EQ(Command(firstRoot, "Quorvane.Torrent"), std::nullopt);

    ASSERT_EQ(Run(second, {"/unregister", "/silent", userFirst ? "/allusers" : "/user"}), kExitSuccess);
    EXPECT_EQ(Command(RegRoot::LocalMachine, "Fetcher.Torrent"), "\"" + std::string(kFetcher) + "\" --add \"%1\"");
    EXPECT_EQ(Command(RegRoot::LocalMachine, "Magnet"), "\"" + std::string(kFetcher) + "\" --magnet \"%1\"");
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      EXPECT_EQ(Command(root, "Torrent File"), std::nullopt);
      EXPECT_EQ(Command(root, "Quorvane.Torrent"), std::nullopt);
      EXPECT_FALSE(HasRecordBackup(root));
    }
  }
}

// A plain /unregister of one copy takes nothing of the other installation with it.
TEST_F(InstallerRuns, PlainUnregisterLeavesTheOtherInstallationsRegistration) {
  // Without a scope option the parsed scope is Both, so the unregister run reaches LocalMachine
  // too. What protects the records there is that their command names kMachineCopy and not the
  // running kUserCopy.
  ASSERT_EQ(Run(kMachineCopy, {"/silent", "/allusers"}), kExitSuccess);
  ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
  ASSERT_EQ(Run(kUserCopy, {"/unregister", "/silent"}), kExitSuccess);
  const std::string machineCommand = "\"" + std::string(kMachineCopy) + "\" \"%1\"";
  EXPECT_EQ(Command(RegRoot::LocalMachine, "Quorvane.Torrent"), machineCommand);
  EXPECT_EQ(Command(RegRoot::LocalMachine, "Torrent File"), machineCommand);
  // The all-users copy still needs this backup to give Fetcher its records back when it is
  // uninstalled itself.
  EXPECT_TRUE(HasRecordBackup(RegRoot::LocalMachine));
}

TEST_F(InstallerRuns, ATakeOverThatCouldWriteNothingEndsNonZero) {
  struct Case {
    const char* label;
    RegRoot denied;
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {"per user, user's classes refused", RegRoot::CurrentUser, {"/silent", "/user"}, kExitNotWritten},
      {"all users, machine's classes refused", RegRoot::LocalMachine, {"/silent", "/allusers"}, kExitNotWritten},
      {"plain, machine's classes refused", RegRoot::LocalMachine, {"/silent"}, kExitSuccess},
      {"plain, user's classes refused", RegRoot::CurrentUser, {"/silent"}, kExitNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    registry_->Deny(c.denied, "Software\\Classes", regaccess::kSetValue | regaccess::kCreateSubKey);
    EXPECT_EQ(Run(kUserCopy, c.arguments), c.exitCode);
    registry_->Deny(c.denied, "Software\\Classes", 0);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Run("C:\\Gone\\quorvane.exe", {"/silent"}), kExitNotWritten) << "no program file";
  EXPECT_EQ(Run(kUserCopy, {"/silent", "/user", "/allusers"}), kExitBadOptions);
}

// Started by hand (no argument, or /silent without a scope), a copy that Setup installed takes
// over in the scope its Setup recorded, so that its uninstall finds all it wrote; a copy that
// no entry names writes the user's records and the machine's.
TEST_F(InstallerRuns, ATakeOverByHandKeepsToTheScopeItsSetupRecorded) {
  struct Case {
    const char* label;
    const char* self;
    std::optional<RegRoot> entry;  // the root of the entry naming the copy's folder
    std::vector<std::string> arguments;
    bool user, machine;  // whose records it writes
  };
  const Case cases[] = {
      {"all users, no argument", kMachineCopy, RegRoot::LocalMachine, {}, false, true},
      {"all users, /silent", kMachineCopy, RegRoot::LocalMachine, {"/silent"}, false, true},
      {"per user, no argument", kUserCopy, RegRoot::CurrentUser, {}, true, false},
      {"per user, /silent", kUserCopy, RegRoot::CurrentUser, {"/Silent"}, true, false},
      {"not installed by Setup", kUserCopy, std::nullopt, {}, true, true},
      {"all users, the scope given wins", kMachineCopy, RegRoot::LocalMachine, {"/silent", "/user"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    if (c.entry) PutEntry(*c.entry, ExtractFilePath(c.self));
    const auto userBefore = WithoutSettings(RegRoot::CurrentUser);
    const auto machineBefore = registry_->Snapshot(RegRoot::LocalMachine);

    EXPECT_EQ(Run(c.self, c.arguments), kExitSuccess);

    const std::string command = "\"" + std::string(c.self) + "\" \"%1\"";
    EXPECT_EQ(Command(RegRoot::CurrentUser, "Quorvane.Torrent") == command, c.user);
    EXPECT_EQ(Command(RegRoot::LocalMachine, "Quorvane.Torrent") == command, c.machine);
    if (!c.user) {
      EXPECT_EQ(WithoutSettings(RegRoot::CurrentUser), userBefore) << "nothing under the user's root";
    }
    if (!c.machine) {
      EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore) << "nothing machine-wide";
    }
  }
}

// The uninstall gives back this copy's records under every root it may write, whatever its
// scope: what a take-over by hand wrote under the other root (records, their backup and the
// registration) goes too. A refused write there fails nothing; one in the scope's own root
// does. Another installation's records under the other root stay as they are.
TEST_F(InstallerRuns, AnUninstallGivesBackThisCopysRecordsUnderEveryRootWhateverItsScope) {
  enum class OtherRoot { ThisCopy, OtherInstallation };
  enum class Refused { None, OtherRoot, OwnRoot };
  struct Case {
    const char* label;
    bool allUsers;  // the scope of the installation uninstalled
    OtherRoot other;
    Refused refused;
    int exitCode;
  };
  const Case cases[] = {
      {"per user, this copy's under the machine's", false, OtherRoot::ThisCopy, Refused::None, kExitSuccess},
      {"all users, this copy's under the user's", true, OtherRoot::ThisCopy, Refused::None, kExitSuccess},
      {"per user, the all-users installation's", false, OtherRoot::OtherInstallation, Refused::None, kExitSuccess},
      {"all users, the per-user installation's", true, OtherRoot::OtherInstallation, Refused::None, kExitSuccess},
      {"per user, the machine's refused", false, OtherRoot::ThisCopy, Refused::OtherRoot, kExitSuccess},
      {"all users, the user's refused", true, OtherRoot::ThisCopy, Refused::OtherRoot, kExitSuccess},
      {"per user, the user's own refused", false, OtherRoot::ThisCopy, Refused::OwnRoot, kExitNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    const std::string self = c.allUsers ? kMachineCopy : kUserCopy;
    const std::string otherCopy = c.allUsers ? kUserCopy : kMachineCopy;
    const char* option = c.allUsers ? "/allusers" : "/user";
    const RegRoot ownRoot = c.allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    const RegRoot otherRoot = c.allUsers ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    const auto rootAsBefore = [&](RegRoot root) {
      return root == RegRoot::CurrentUser ? WithoutSettings(root) : registry_->Snapshot(root);
    };
    auto otherExpected = rootAsBefore(otherRoot);
    if (c.other == OtherRoot::OtherInstallation) {
      ASSERT_EQ(Run(otherCopy, {"/silent", c.allUsers ? "/user" : "/allusers"}), kExitSuccess);
      otherExpected = rootAsBefore(otherRoot);
    }
    const auto ownBefore = rootAsBefore(ownRoot);
    ASSERT_EQ(Run(self, {"/silent", option}), kExitSuccess);
    if (c.other == OtherRoot::ThisCopy) {
      TakeOverAlsoUnder(self, c.allUsers ? AssocScope::CurrentUser : AssocScope::AllUsers);
      ASSERT_EQ(Command(otherRoot, "Torrent File"), "\"" + self + "\" \"%1\"");
      ASSERT_TRUE(HasRecordBackup(otherRoot));
    }
    constexpr uint32_t kWriteRights = regaccess::kSetValue | regaccess::kCreateSubKey;
    if (c.refused == Refused::OtherRoot) {
      registry_->Deny(otherRoot, "Software", kWriteRights);
      otherExpected = rootAsBefore(otherRoot);  // nothing there can change
    }
    if (c.refused == Refused::OwnRoot) registry_->Deny(ownRoot, "Software", kWriteRights);

    EXPECT_EQ(Run(self, {"/unregister", "/silent", option}), c.exitCode);

    EXPECT_EQ(rootAsBefore(otherRoot), otherExpected) << "the other root";
    if (c.refused != Refused::OwnRoot) {
      EXPECT_EQ(rootAsBefore(ownRoot), ownBefore) << "the installation's own root";
    }
  }
}

// "Download only" with "Remember my choice" handing a kind back to the owner the take-over
// replaced gives it that owner's own records again, arguments and icon included, in either
// scope; the other kind stays Quorvane's, and the uninstall still gives everything back.
TEST_F(InstallerRuns, HandingAKindBackToTheOwnerItReplacedPutsItsOwnRecordsBack) {
  for (const bool allUsers : {false, true}) {
    SCOPED_TRACE(allUsers ? "all users" : "per user");
    Reset();
    const std::string self = allUsers ? kMachineCopy : kUserCopy;
    const auto userBefore = WithoutSettings(RegRoot::CurrentUser);
    const auto machineBefore = registry_->Snapshot(RegRoot::LocalMachine);
    ASSERT_EQ(Run(self, {"/silent", allUsers ? "/allusers" : "/user"}), kExitSuccess);
    ASSERT_EQ(GetDefaultAssociation(false), kFetcher);

    const AssocScope scope = allUsers ? AssocScope::AllUsers : AssocScope::CurrentUser;
    SetTorrentAssociation(kFetcher, TakeOverOptions{scope, self});
    const RegRoot root = allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    EXPECT_EQ(RecordProgram(false, root), allUsers ? std::string(kFetcher) : std::string()) << "no record rebuilt from the path";
    EXPECT_EQ(GetAssociation(".torrent"), "\"" + std::string(kFetcher) + "\" --add \"%1\"") << "its own arguments";
    EXPECT_EQ(RecordProgram(true, root), self) << "the magnet kind stays";

    EXPECT_EQ(Run(self, {"/unregister", "/silent", allUsers ? "/allusers" : "/user"}), kExitSuccess);
    EXPECT_EQ(WithoutSettings(RegRoot::CurrentUser), userBefore);
    EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore);
  }
}

// A setting of the wrong type never stops a silent take-over, nor shows a box: it writes
// proper strings over all four (the remembered programs empty, the clients as found).
TEST_F(InstallerRuns, AWrongTypedSettingIsWrittenOverBySilentTakeOvers) {
  const std::pair<uint32_t, std::string> wrong[] = {
      {regtype::kDword, std::string("\1\0\0\0", 4)},
      {regtype::kBinary, std::string("\xC0\0", 2)},
      {regtype::kMultiSz, std::string("C:\\a.exe\0\0", 10)},
  };
  const char* settings[] = {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"};
  for (const auto& [type, data] : wrong) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/silent"}, {"/silent", "/user"}}) {
      SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(arguments.size()) + " arguments");
      Reset();
      auto key = registry_->CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess);
      for (const char* setting : settings) key->SetValue(setting, type, data);
      EXPECT_EQ(Run(kUserCopy, arguments), kExitSuccess);
      for (const char* setting : settings) {
        uint32_t typeAfter = 0;
        std::string dataAfter;
        ASSERT_TRUE(key->QueryValue(setting, typeAfter, dataAfter)) << setting;
        EXPECT_EQ(typeAfter, regtype::kSz) << setting;
      }
      EXPECT_EQ(ReadDefaultExe(false), "");
      EXPECT_EQ(GetDefaultAssociation(false), kFetcher) << "the owner found";
    }
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The uninstall needs no setting: one of the wrong type neither stops it nor is read in its
// way, so that Setup can always remove the installation.
TEST_F(InstallerRuns, AWrongTypedSettingDoesNotStopTheUninstall) {
  const std::pair<uint32_t, std::string> wrong[] = {
      {regtype::kDword, std::string("\1\0\0\0", 4)},
      {regtype::kBinary, std::string("\xC0\0", 2)},
      {regtype::kMultiSz, std::string("C:\\a.exe\0\0", 10)},
  };
  for (const char* setting : {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"}) {
    for (const auto& [type, data] : wrong) {
      SCOPED_TRACE(std::string(setting) + " of type " + std::to_string(type));
      Reset();
      const auto userBefore = WithoutSettings(RegRoot::CurrentUser);
      const auto machineBefore = registry_->Snapshot(RegRoot::LocalMachine);
      ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
      registry_->CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess)
          ->SetValue(setting, type, data);

      EXPECT_EQ(Run(kUserCopy, {"/unregister", "/silent", "/user"}), kExitSuccess);

      EXPECT_EQ(WithoutSettings(RegRoot::CurrentUser), userBefore);
      EXPECT_EQ(registry_->Snapshot(RegRoot::LocalMachine), machineBefore);
    }
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace qv::test
