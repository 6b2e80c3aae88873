// The installer's runs on the in-memory registry: the scope options, the exact give-back from
// the backup, installations of both scopes side by side, and the exit codes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/Launcher.h"
#include "assoc/AssocBackup.h"
#include "assoc/TorrentAssoc.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

constexpr const char* kUserCopy = "C:\\Users\\u\\AppData\\Local\\Programs\\Zantrope\\quorvane.exe";
constexpr const char* kMachineCopy = "C:\\Program Files\\Zantrope\\quorvane.exe";
constexpr const char* kFetcher = "C:\\Tools\\Fetcher\\fetcher.exe";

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
  // A client with its own ProgID and arguments, installed for all users.
  InstallerRuns() {
    shell_.files = {kUserCopy, kMachineCopy, kFetcher};
    // Keys every Windows has.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
      for (const char* key : {"Software\\Classes", "Software\\RegisteredApplications"})
        registry_.CreateKey(root, key, regaccess::kAllAccess);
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
    registry_.CreateKey(root, "Software\\Classes\\" + path, regaccess::kAllAccess)
        ->SetValue(name, regtype::kSz, std::string(data) + '\0');
  }
  std::optional<std::string> Command(RegRoot root, const std::string& progId) {
    auto key = registry_.OpenKey(root, "Software\\Classes\\" + progId + "\\Shell\\Open\\Command", regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue("", type, data)) return std::nullopt;
    return std::string(data.c_str());
  }

  int Run(const std::string& self, std::vector<std::string> arguments) {
    LauncherHost host;
    host.setTitle = [](const std::string&) {};
    host.exePath = [self] { return self; };
    host.runChooser = [](const std::string&) { ADD_FAILURE() << "no chooser in an installer's run"; };
    return RunLauncher(arguments, host);
  }

  MemoryRegistry registry_;
  RecordingShell shell_;
  RecordingMessageBoxes boxes_;
  UseRegistry useRegistry_{registry_};
  UseShell useShell_{shell_};
  UseMessageBoxes useBoxes_{boxes_};
};

TEST_F(InstallerRuns, PerUserInstallAndUninstallLeaveBothRootsAsTheyWere) {
  const auto machineBefore = registry_.Snapshot(RegRoot::LocalMachine);
  const auto userBefore = registry_.Snapshot(RegRoot::CurrentUser);

  ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
  EXPECT_EQ(registry_.Snapshot(RegRoot::LocalMachine), machineBefore) << "a per-user install writes nothing there";
  EXPECT_EQ(Command(RegRoot::CurrentUser, "Torrent File"), "\"" + std::string(kUserCopy) + "\" \"%1\"");
  EXPECT_EQ(GetDefaultAssociation(false), kFetcher);
  EXPECT_EQ(GetDefaultAssociation(true), kFetcher);

  ASSERT_EQ(Run(kUserCopy, {"/unregister", "/silent", "/user"}), kExitSuccess);
  EXPECT_EQ(registry_.Snapshot(RegRoot::LocalMachine), machineBefore);
  auto userAfter = registry_.Snapshot(RegRoot::CurrentUser);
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
  EXPECT_EQ(registry_.OpenKey(RegRoot::CurrentUser, "Software\\Classes\\.torrent", regaccess::kRead), nullptr);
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
    EXPECT_NE(registry_.OpenKey(secondRoot, "Software\\Velmarc\\QuorvaneCapabilities", regaccess::kRead), nullptr);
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
  ASSERT_EQ(Run(kMachineCopy, {"/silent", "/allusers"}), kExitSuccess);
  ASSERT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
  ASSERT_EQ(Run(kUserCopy, {"/unregister", "/silent"}), kExitSuccess);
  const std::string machineCommand = "\"" + std::string(kMachineCopy) + "\" \"%1\"";
  EXPECT_EQ(Command(RegRoot::LocalMachine, "Quorvane.Torrent"), machineCommand);
  EXPECT_EQ(Command(RegRoot::LocalMachine, "Torrent File"), machineCommand);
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
    registry_.Deny(c.denied, "Software\\Classes", regaccess::kSetValue | regaccess::kCreateSubKey);
    EXPECT_EQ(Run(kUserCopy, c.arguments), c.exitCode);
    registry_.Deny(c.denied, "Software\\Classes", 0);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Run("C:\\Gone\\quorvane.exe", {"/silent"}), kExitNotWritten) << "no program file";
  EXPECT_EQ(Run(kUserCopy, {"/silent", "/user", "/allusers"}), kExitBadOptions);
}

// A setting of the wrong type never stops an installer's run, nor shows a box: the take-over
// writes proper strings over it, /unregister does without it and leaves it to the uninstaller.
TEST_F(InstallerRuns, AWrongTypedSettingNeitherStopsNorHoldsTheRun) {
  const std::pair<uint32_t, std::string> wrong[] = {
      {regtype::kDword, std::string("\1\0\0\0", 4)},
      {regtype::kBinary, std::string("\xC0\0", 2)},
      {regtype::kMultiSz, std::string("C:\\a.exe\0\0", 10)},
  };
  const char* settings[] = {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"};
  for (const auto& [type, data] : wrong) {
    SCOPED_TRACE("type " + std::to_string(type));
    auto key = registry_.CreateKey(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", regaccess::kAllAccess);
    for (const char* setting : settings) key->SetValue(setting, type, data);
    EXPECT_EQ(Run(kUserCopy, {"/silent", "/user"}), kExitSuccess);
    for (const char* setting : settings) {
      uint32_t typeAfter = 0;
      std::string dataAfter;
      ASSERT_TRUE(key->QueryValue(setting, typeAfter, dataAfter)) << setting;
      EXPECT_EQ(typeAfter, regtype::kSz) << setting;
    }
    EXPECT_EQ(ReadDefaultExe(false), "");
    EXPECT_EQ(GetDefaultAssociation(false), kFetcher) << "the owner found";

    for (const char* setting : settings) key->SetValue(setting, type, data);
    EXPECT_EQ(Run(kUserCopy, {"/unregister", "/silent", "/user"}), kExitSuccess);
    EXPECT_EQ(Command(RegRoot::CurrentUser, "Quorvane.Torrent"), std::nullopt) << "the registration went";
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane");
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace qv::test
