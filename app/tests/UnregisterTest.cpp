// Giving the associations back on uninstall (/unregister), on the in-memory registry, for
// records that an older version wrote without a backup: what is handed back to whom, what is
// removed, and what of other programs stays.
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

// Checks what the uninstall gives back after a take-over for which no record backup exists. The
// fixture lets a client own both kinds, runs the real take-over and deletes the backup, so the
// outcome depends on the remembered client, on whether its file exists and on who owns the records
// now. The tests change one of these or the rights, unregister, and compare both roots. Whatever
// becomes of the records, Quorvane's own registration has to go and the neighbouring entries of
// other programs have to stay. The last tests go through the launcher to check switches, exit code
// and box text.
constexpr const char* kSelf = "C:\\Users\\u\\AppData\\Local\\Programs\\Zantrope\\quorvane.exe";
constexpr const char* kClient = "C:\\Client\\client.exe";
constexpr const char* kOther = "C:\\Other\\other.exe";
constexpr uint32_t kWriteRights = regaccess::kSetValue | regaccess::kCreateSubKey;

std::string Command(std::string_view program) { return "\"" + std::string(program) + "\" \"%1\""; }

class Unregister : public ::testing::Test {
 protected:
  Unregister() { Reset(); }

  // The client owned both kinds for all users; then Quorvane took them over.
  void Reset() {
    // The override refers to the registry that the next line destroys, so it is dropped first.
    useRegistry_.reset();
    registry_ = std::make_unique<MemoryRegistry>();
    useRegistry_.emplace(*registry_);
    // Also brings back the client's file that a previous case may have erased. kOther is not in
    // the list.
    shell_.files = {kSelf, kClient};
    Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "", "Client.Torrent");
    // This value and the client's entries in OpenWithProgids and RegisteredApplications sit in
    // keys that Quorvane writes to as well. They show that the removal takes single values there
    // and not the whole key.
    Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "Content Type", "application/x-bittorrent");
    Put(RegRoot::LocalMachine, "Software\\Classes\\Client.Torrent\\Shell\\Open\\Command", "", Command(kClient));
    Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent\\OpenWithProgids", "Client.Torrent", "");
    Put(RegRoot::LocalMachine, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", Command(kClient));
    Put(RegRoot::CurrentUser, "Software\\RegisteredApplications", "Client", "Software\\Client\\Capabilities");
    RunTakeOver(kSelf, true);
    // Records as a version that kept no backup left them: the hand-back to the stored client.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
      registry_->DeleteKeyTree(root, std::string(kRecordBackupKey));
    // Drops the notifications of the take-over itself, so that the tests count those of the
    // unregistering alone.
    shell_.notifications = 0;
  }

  void Put(RegRoot root, const std::string& path, std::string_view name, std::string_view data) {
    registry_->CreateKey(root, path, regaccess::kAllAccess)->SetValue(name, regtype::kSz, std::string(data) + '\0');
  }
  std::optional<std::string> Raw(RegRoot root, const std::string& path, std::string_view name = "") {
    auto key = registry_->OpenKey(root, path, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
    return std::string(data.c_str());
  }
  // Raw cannot tell a missing key from one without the value asked for; this can, which matters
  // where the whole key must be gone.
  bool KeyExists(RegRoot root, const std::string& path) {
    return registry_->OpenKey(root, path, regaccess::kRead) != nullptr;
  }

  // Holds for every outcome. Keys named after Quorvane vanish whole, while the keys shared with
  // other programs lose only its value.
  void ExpectNoRegistrationLeft() {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      SCOPED_TRACE(root == RegRoot::CurrentUser ? "HKCU" : "HKLM");
      EXPECT_FALSE(KeyExists(root, "Software\\Classes\\Quorvane.Torrent"));
      EXPECT_FALSE(KeyExists(root, "Software\\Classes\\Quorvane.Magnet"));
      EXPECT_FALSE(KeyExists(root, "Software\\Velmarc\\QuorvaneCapabilities"));
      EXPECT_EQ(Raw(root, "Software\\Classes\\.torrent\\OpenWithProgids", "Quorvane.Torrent"), std::nullopt);
      EXPECT_EQ(Raw(root, "Software\\RegisteredApplications", "Quorvane"), std::nullopt);
    }
    // Other programs' entries beside Quorvane's stay.
    EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\Classes\\.torrent\\OpenWithProgids", "Client.Torrent"), "");
    EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\RegisteredApplications", "Client"), "Software\\Client\\Capabilities");
    EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\Classes\\Client.Torrent\\Shell\\Open\\Command"), Command(kClient));
    EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "Content Type"), "application/x-bittorrent");
  }

  std::unique_ptr<MemoryRegistry> registry_;
  std::optional<UseRegistry> useRegistry_;
  RecordingShell shell_;
  UseShell useShell_{shell_};
};

TEST_F(Unregister, ByTheStoredClientAndWhetherQuorvaneStillOwnsTheKinds) {
  enum class Client { Existing, Deleted, None, QuorvaneItself };
  struct Case {
    const char* label;
    Client client;
    bool otherTookOver;  // another program wrote the classic records after the take-over
    // Expected for torrent and magnet alike, as each case prepares both kinds in the same way.
    HandBack expected;
  };
  const Case cases[] = {
      {"client stored and existing", Client::Existing, false, HandBack::ToClient},
      {"client stored but deleted", Client::Deleted, false, HandBack::Removed},
      {"no client", Client::None, false, HandBack::Removed},
      {"the stored client is Quorvane's own path", Client::QuorvaneItself, false, HandBack::Removed},
      {"Quorvane no longer the owner", Client::Existing, true, HandBack::NotOwned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a new take-over, because unregistering has used up the records of the
    // previous one.
    Reset();
    // The client stays remembered, but its file is gone. Handing the records to it would leave
    // them pointing at nothing.
    if (c.client == Client::Deleted) shell_.files.erase(kClient);
    for (const bool magnet : {false, true}) {
      // An empty client means that the take-over found nobody to remember.
      if (c.client == Client::None) SaveDefaultAssociation("", magnet);
      // Giving the records back to Quorvane itself would keep them on the program being removed,
      // so this counts as having no client.
      if (c.client == Client::QuorvaneItself) SaveDefaultAssociation(kSelf, magnet);
    }
    // Only the commands change, while the icons keep naming Quorvane. Ownership therefore has to
    // be judged by the command.
    if (c.otherTookOver)
      for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        Put(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command", "", Command(kOther));
        Put(root, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", Command(kOther));
      }

    const UnregisterReport report = UnregisterAssociations(kSelf);

    for (const KindHandBack& kind : {report.torrent, report.magnet}) {
      EXPECT_EQ(kind.result, c.expected);
      // The client is filled in only when the records really went to it. For a deleted client it
      // stays empty, although one was stored.
      EXPECT_EQ(kind.client, c.expected == HandBack::ToClient ? kClient : "");
    }
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      SCOPED_TRACE(root == RegRoot::CurrentUser ? "HKCU" : "HKLM");
      const std::string torrentCommand = "Software\\Classes\\Torrent File\\Shell\\Open\\Command";
      const std::string magnetCommand = "Software\\Classes\\Magnet\\Shell\\Open\\Command";
      switch (c.expected) {
        case HandBack::ToClient:
          // Without a backup the old Client.Torrent is not put back. The records keep Quorvane's
          // layout with "Torrent File" and only the program in them changes.
          EXPECT_EQ(Raw(root, "Software\\Classes\\.torrent"), "Torrent File");
          EXPECT_EQ(Raw(root, torrentCommand), Command(kClient));
          // The icon moves along with the command, here to C:\Client\client.exe,0.
          EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\DefaultIcon"), std::string(kClient) + ",0");
          EXPECT_EQ(Raw(root, magnetCommand), Command(kClient));
          EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet", "URL Protocol"), "");
          break;
        case HandBack::Removed:
          // Nothing may point at the program once its files are gone.
          EXPECT_FALSE(KeyExists(root, "Software\\Classes\\Torrent File"));
          EXPECT_FALSE(KeyExists(root, "Software\\Classes\\Magnet"));
          // Accepts a missing value as well as another program's; the exact state under the
          // machine's root is checked after the loop.
          EXPECT_NE(Raw(root, "Software\\Classes\\.torrent"), "Torrent File");
          break;
        case HandBack::NotOwned:
          EXPECT_EQ(Raw(root, torrentCommand), Command(kOther));
          EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\DefaultIcon"), std::string(kSelf) + ",0")
              << "records that no longer open Quorvane are not touched";
          EXPECT_EQ(Raw(root, magnetCommand), Command(kOther));
          break;
      }
    }
    // After a removal the default value is gone and does not return to Client.Torrent, since
    // nothing recorded it. The key itself stays, as its "Content Type" is checked next.
    EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\Classes\\.torrent"),
              c.expected == HandBack::Removed ? std::nullopt : std::optional<std::string>("Torrent File"));
    ExpectNoRegistrationLeft();
    // One notification covers both kinds and both roots, and it comes even when the records
    // belonged to another program.
    EXPECT_EQ(shell_.notifications, 1);
  }
}

// Whatever the installation's scope, records naming the program go under both roots: a
// take-over by hand may have written beyond that scope.
TEST_F(Unregister, EveryScopeHandsBackTheRecordsOfBothRoots) {
  for (const AssocScope scope : {AssocScope::Both, AssocScope::CurrentUser, AssocScope::AllUsers}) {
    SCOPED_TRACE(scope == AssocScope::Both ? "both" : scope == AssocScope::CurrentUser ? "per user" : "all users");
    Reset();
    // A scope of one root must still change the other, so the checks below are the same for all
    // three values.
    const UnregisterReport report = UnregisterAssociations(kSelf, scope);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.torrent.result, HandBack::ToClient);
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      SCOPED_TRACE(root == RegRoot::CurrentUser ? "HKCU" : "HKLM");
      EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"), Command(kClient));
      EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Command(kClient));
    }
    ExpectNoRegistrationLeft();
  }
}

TEST_F(Unregister, WithoutRightsToAllUsersThisUsersPartIsGivenBack) {
  // Has to follow the fixture's take-over, which needed these rights to write the records under
  // the machine's root.
  registry_->Deny(RegRoot::LocalMachine, "Software", kWriteRights);
  const UnregisterReport report = UnregisterAssociations(kSelf);
  // The result follows from what could be done for this user, even though the machine's records
  // stay as they were.
  EXPECT_EQ(report.torrent.result, HandBack::ToClient);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"), Command(kClient));
  EXPECT_FALSE(KeyExists(RegRoot::CurrentUser, "Software\\Classes\\Quorvane.Torrent"));
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\RegisteredApplications", "Quorvane"), std::nullopt);
  EXPECT_EQ(Raw(RegRoot::LocalMachine, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Command(kSelf))
      << "all users is out of reach";
}

class UnregisterRun : public Unregister {
 protected:
  // Goes through the command line as the uninstaller would. The host reports kSelf as the running
  // program, the same path the fixture's take-over wrote into the records.
  int Run(std::vector<std::string> arguments) {
    LauncherHost host;
    host.setTitle = [](const std::string&) {};
    host.exePath = [] { return std::string(kSelf); };
    host.runChooser = [](const std::string&) { ADD_FAILURE() << "no chooser when unregistering"; };
    return RunLauncher(arguments, host);
  }
  // Created after the base fixture has run its take-over, so the list holds only boxes from the
  // test itself.
  RecordingMessageBoxes boxes_;
  UseMessageBoxes useBoxes_{boxes_};
};

TEST_F(UnregisterRun, SilentShowsNothingAndEndsWithZero) {
  SaveDefaultExe("C:\\gone\\player.exe", false);  // no hand-off to a remembered program either
  // The mixed spelling shows that the switches are matched without regard to case.
  EXPECT_EQ(Run({"/UNREGISTER", "/Silent"}), 0);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Command(kClient));
}

TEST_F(UnregisterRun, WithoutSilentOneBoxSaysWhatWasHandedBack) {
  // Takes the client away from magnet only. One run then has two outcomes, a hand-back and a
  // removal, and the box needs a sentence for each.
  SaveDefaultAssociation("", true);
  EXPECT_EQ(Run({"/unregister"}), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Zantrope");
  EXPECT_EQ(boxes_.boxes[0].icon, MessageIcon::Information);
  // The client appears as "client", the file name of C:\Client\client.exe without its extension.
  EXPECT_EQ(boxes_.boxes[0].text,
            "Quorvane is no longer registered with Windows.\r\r"
            "Torrent files open with client again.\r"
            "Magnet links had no program to go back to: Windows will ask which program to use.");
}

TEST_F(UnregisterRun, WhenNothingWasQuorvanesTheBoxSaysSo) {
  // Both roots are overwritten, because a record still naming Quorvane under one of them would be
  // handed back.
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    Put(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command", "", Command(kOther));
    Put(root, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", Command(kOther));
  }
  EXPECT_EQ(Run({"/unregister"}), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  // With the same outcome for both kinds one sentence covers them. The first line stays, as the
  // registration is removed in this case too.
  EXPECT_EQ(boxes_.boxes[0].text,
            "Quorvane is no longer registered with Windows.\r\r"
            "Torrent files and Magnet links were opened by other programs already.");
}

}  // namespace
}  // namespace qv::test
