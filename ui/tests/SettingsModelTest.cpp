// The settings window's model on the in-memory registry: what each setting reads, and that
// each one leaves the registry exactly as the chooser's matching action leaves it (the two
// run on two registries prepared alike, and the registries are compared whole).
#include "ui/SettingsModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/FixedSystemVersion.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/RecordingShell.h"
#include "ui/ChooserActions.h"
#include "ui/ClientMenu.h"

namespace qv::test {
namespace {

constexpr const char* kSelf = "C:\\Apps\\Quorvane\\quorvane.exe";
constexpr const char* kPlayer = "C:\\Apps\\Quorvane\\vlc.exe";
constexpr const char* kClient = "C:\\Clients\\Fetcher\\fetcher.exe";
constexpr const char* kOther = "C:\\Clients\\Pico\\pico.exe";
constexpr const char* kSettings = "Software\\Velmarc\\Quorvane";
// Like kUrlChoice below, written under the current user only. Its ProgId value names a class such
// as Quorvane.Torrent, not a program's path.
constexpr const char* kFileChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent\\UserChoice";
constexpr const char* kUrlChoice = "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\magnet\\UserChoice";
// Prepare writes this under the local machine or the current user, in step with the scope it
// passes to the take-over.
constexpr const char* kUninstallEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";

// Both parts are quoted so that a path with spaces stays one argument. Command(kOther) gives
// "C:\Clients\Pico\pico.exe" "%1", where the shell puts the file or link in place of %1.
std::string Command(std::string_view program) { return "\"" + std::string(program) + "\" \"%1\""; }

// The chooser window as its actions see it, answering as a user who ticked "Remember my
// choice" and picks `picked` in the open-file dialog.
class ChooserStandIn : public ChooserView {
 public:
  // The client given here is only the starting download handler; SetDownloadHandler replaces it.
  ChooserStandIn(bool isMagnet, std::string client) : isMagnet_(isMagnet), client_(std::move(client)) {}
  std::string TorrentParam() const override { return isMagnet_ ? "magnet:?xt=urn:btih:1&dn=A" : "C:\\T\\a.torrent"; }
  bool IsMagnet() const override { return isMagnet_; }
  std::string ExeName() const override { return kSelf; }
  std::string DownloadHandler() const override { return client_; }
  // Kept in the view so that a later action sees it: in pickAndDownload the download goes to the
  // client picked one step before.
  void SetDownloadHandler(const std::string& path) override { client_ = path; }
  bool RememberChecked() const override { return true; }
  std::string SiteText() const override { return {}; }
  ChooserControl FocusedControl() const override { return ChooserControl::None; }
  void FocusControl(ChooserControl) override {}
  void Repaint(ChooserControl) override {}
  bool PanelPressed(ChooserControl) const override { return false; }
  void SetPanelPressed(ChooserControl, bool) override {}
  std::optional<std::string> RunOpenDialog(const std::string&) override { return picked; }
  // The client is picked through the file dialog: "Another app…", the menu's last item.
  std::optional<size_t> RunClientMenu(const std::vector<ClientMenuItem>& items) override { return items.size() - 1; }
  // ADD_FAILURE marks the test failed but lets it run on, so the registry comparison after it
  // still reports its own difference.
  void ShowLaunchError(const std::string& message) override { ADD_FAILURE() << message; }
  void ShowRefusedClient(const std::string& message) override { ADD_FAILURE() << message; }
  void Close() override {}
  void* Handle() const override { return nullptr; }

  // Must be set before bSelectAppClick, which gets it as the dialog's answer. Left empty, the
  // dialog answers with no file.
  std::optional<std::string> picked;

 private:
  bool isMagnet_;
  std::string client_;
};

// A machine as the settings find it: Quorvane took both kinds over from kClient (per user,
// or for all users as an installation for all users does), kOther is installed and declares
// both kinds, and perhaps the user's choice in Windows names Quorvane.
struct Machine {
  // Braced lists fill the three fields in order: {true, false, false} is an installation for all
  // users, by a user who may not write the machine's classes, with no user's choice naming
  // Quorvane.
  bool allUsers = false;
  // False denies writing to the machine's Software\Classes, but only once Prepare has finished its
  // own writes.
  bool machineWritable = true;
  bool choiceOfQuorvane = false;
};

class SettingsModel : public ::testing::Test {
 protected:
  SettingsModel() { shell_.files = {kSelf, kPlayer, kClient, kOther}; }

  // A fresh registry in place of the one in use, prepared as the machine says.
  void Prepare(MemoryRegistry& registry, const Machine& machine) {
    // Needed for the association calls below, which act on the registry in use. It lasts only
    // until Prepare returns, so each test puts its registry in use again itself.
    UseRegistry use(registry);
    for (const bool magnet : {false, true}) {
      // The two kinds are recorded differently. A torrent takes two steps, from .torrent to the
      // class Fetcher.Torrent and from there to its command; a magnet link has its command
      // directly under the scheme's own key, so the default value here stays empty.
      PutClasses(registry, RegRoot::LocalMachine, magnet ? "Magnet" : ".torrent", "", magnet ? "" : "Fetcher.Torrent");
      PutClasses(registry, RegRoot::LocalMachine, magnet ? "Magnet\\Shell\\Open\\Command" : "Fetcher.Torrent\\Shell\\Open\\Command",
                 "", Command(kClient));
    }
    PutClasses(registry, RegRoot::LocalMachine, "Pico.Torrent\\Shell\\Open\\Command", "", Command(kOther));
    // In OpenWithProgids the class is the name of the value and the data is empty, the reverse of
    // the default value written for .torrent above.
    PutClasses(registry, RegRoot::LocalMachine, ".torrent\\OpenWithProgids", "Pico.Torrent", "");
    PutClasses(registry, RegRoot::LocalMachine, "Pico.Magnet\\Shell\\Open\\Command", "", Command(kOther));
    PutClasses(registry, RegRoot::LocalMachine, "magnet\\OpenWithProgids", "Pico.Magnet", "");
    Put(registry, machine.allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser, kUninstallEntry, "InstallLocation",
        "C:\\Apps\\Quorvane");
    // The take-over has to come after the client's records. Nothing here stores kClient as the
    // download client directly, yet the tests read it back as such, so it must come from the
    // records that the take-over found.
    const TakeOverOptions options{machine.allUsers ? AssocScope::AllUsers : AssocScope::CurrentUser, kSelf};
    SetTorrentAssociation(kSelf, options);
    SetMagnetAssociation(kSelf, options);
    RegisterDefaultApps(kSelf, options.scope);
    if (machine.choiceOfQuorvane) {
      Put(registry, RegRoot::CurrentUser, kFileChoice, "ProgId", "Quorvane.Torrent");
      Put(registry, RegRoot::CurrentUser, kUrlChoice, "ProgId", "Quorvane.Magnet");
    }
    // Has to stay last: the lines above write to this same branch, for the clients and, with
    // allUsers, for Quorvane.
    if (!machine.machineWritable) registry.Deny(RegRoot::LocalMachine, "Software\\Classes", regaccess::kWrite);
  }

  static void Put(MemoryRegistry& registry, RegRoot root, const std::string& path, std::string_view name,
                  std::string_view data) {
    // String data in the registry includes its terminating zero, so it is added here. Snapshots
    // are compared byte for byte, and a value without it would differ from one written in full.
    registry.CreateKey(root, path, regaccess::kAllAccess)->SetValue(name, regtype::kSz, std::string(data) + '\0');
  }
  static void PutClasses(MemoryRegistry& registry, RegRoot root, const std::string& path, std::string_view name,
                         std::string_view data) {
    Put(registry, root, "Software\\Classes\\" + path, name, data);
  }
  // first is the current user's part and second the local machine's. Values are looked up by key
  // path, a bar and the value name, as in "Software\Velmarc\Quorvane|DefaultExe".
  static auto Whole(const MemoryRegistry& registry) {
    return std::pair{registry.Snapshot(RegRoot::CurrentUser), registry.Snapshot(RegRoot::LocalMachine)};
  }

  // For registries whose settings are all of the right type: any reported error fails the test.
  // The test of wrong types calls ReadKindSettings itself, because there a report is expected.
  KindSettings Read(bool isMagnet) {
    return ReadKindSettings(isMagnet, kSelf, [](std::exception_ptr) { ADD_FAILURE() << "a setting could not be read"; });
  }

  RecordingShell shell_;
  UseShell useShell_{shell_};
  RecordingMessageBoxes boxes_;
  UseMessageBoxes useBoxes_{boxes_};
};

// --- every setting as the chooser's own action ---------------------------------------------

TEST_F(SettingsModel, EverySettingLeavesTheRegistryAsTheMatchingChooserActionLeavesIt) {
  // One wanted end, written twice: as choices for ApplyKindChoices and as clicks for the chooser.
  // In the choices an empty optional means that setting is left alone.
  struct Case {
    const char* label;
    Machine machine;
    KindChoices choices;
    // The chooser's way to the same end, with a stand-in window ticked "Remember my choice".
    std::function<void(ChooserActions&, ChooserStandIn&)> chooser;
  };
  const auto play = [](ChooserActions& actions, ChooserStandIn&) { actions.lRunPlayMouseUp(); };
  const auto download = [](ChooserActions& actions, ChooserStandIn&) { actions.sDownloadMouseUp(); };
  // The answer is set before the click because the open-file dialog runs inside it.
  const auto pick = [](ChooserActions& actions, ChooserStandIn& view) {
    view.picked = kOther;
    actions.bSelectAppClick();
  };
  const auto pickAndDownload = [](ChooserActions& actions, ChooserStandIn& view) {
    view.picked = kOther;
    actions.bSelectAppClick();
    actions.sDownloadMouseUp();
  };
  const Case cases[] = {
      {"Play", {}, {OpenChoice::Play, {}}, play},
      {"Play, the user's choice names Quorvane", {false, true, true}, {OpenChoice::Play, {}}, play},
      {"Download with the client", {}, {OpenChoice::Download, {}}, download},
      {"Download, the user's choice names Quorvane", {false, true, true}, {OpenChoice::Download, {}}, download},
      {"Download, installed for all users", {true, true, false}, {OpenChoice::Download, {}}, download},
      {"Download, for all users by a user who may not write there", {true, false, false}, {OpenChoice::Download, {}},
       download},
      {"another client", {}, {std::nullopt, std::string(kOther)}, pick},
      {"another client to download with", {false, true, true}, {OpenChoice::Download, std::string(kOther)},
       pickAndDownload},
      {"another client, Play kept", {}, {OpenChoice::Play, std::string(kOther)},
       [](ChooserActions& actions, ChooserStandIn& view) {
         view.picked = kOther;
         actions.bSelectAppClick();
         actions.lRunPlayMouseUp();
       }},
  };
  for (const Case& c : cases) {
    for (const bool magnet : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (magnet ? ", magnet links" : ", torrent files"));
      // A new pair for every row and kind, so no row starts from what an earlier one wrote.
      MemoryRegistry settings, chooser;
      Prepare(settings, c.machine);
      Prepare(chooser, c.machine);
      const auto before = Whole(settings);
      // Without equal starting points the comparison at the end would say nothing about the two
      // ways of writing.
      ASSERT_EQ(before, Whole(chooser));
      {
        UseRegistry use(settings);
        const KindSettings read = Read(magnet);
        // Every row relies on this start, kClient with nothing remembered; from another one, a row
        // such as Download might have nothing to change.
        ASSERT_EQ(read.client, kClient);
        ASSERT_EQ(read.open, OpenChoice::Ask);
        EXPECT_TRUE(ChangesSomething(read, c.choices));
        ApplyKindChoices(read, c.choices, kSelf);
      }
      {
        UseRegistry use(chooser);
        ChooserStandIn view(magnet, kClient);
        ChooserActions actions(view);
        c.chooser(actions, view);
      }
      // Two registries that nobody wrote to are equal as well, so the comparison below would pass
      // if both ways did nothing. This line rules that out.
      EXPECT_NE(Whole(settings), before) << "the setting wrote nothing";
      EXPECT_EQ(Whole(settings), Whole(chooser));
    }
  }
}

// "Ask me every time" forgets the remembered program of that kind, and nothing else: the
// next open of that kind shows the chooser again.
TEST_F(SettingsModel, AskForgetsOnlyThatKindsRememberedProgramAndTheNextOpenShowsTheChooser) {
  for (const bool magnet : {false, true}) {
    for (const bool rememberedPlay : {true, false}) {
      SCOPED_TRACE(std::string(magnet ? "magnet" : "torrent") + (rememberedPlay ? ", Play remembered" : ", Download"));
      MemoryRegistry registry;
      Prepare(registry, {false, true, true});
      UseRegistry use(registry);
      // Both kinds get a remembered program, though only one is reset, so that forgetting too much
      // shows up in the other.
      for (const bool kind : {false, true}) {
        ChooserStandIn view(kind, kClient);
        ChooserActions actions(view);
        rememberedPlay ? actions.lRunPlayMouseUp() : actions.sDownloadMouseUp();
      }
      const KindSettings read = Read(magnet);
      ASSERT_EQ(read.open, rememberedPlay ? OpenChoice::Play : OpenChoice::Download);
      // The expected state is the whole registry as it stands with one value replaced, so any
      // further write makes the comparison fail.
      auto expected = Whole(registry);
      // Asking again does not delete the value: it stays as an empty string, which in the registry
      // is one byte, the terminating zero.
      expected.first[std::string(kSettings) + (magnet ? "|DefaultExeMagnet" : "|DefaultExe")] = {regtype::kSz, std::string(1, '\0')};

      ApplyKindChoices(read, {OpenChoice::Ask, {}}, kSelf);

      EXPECT_EQ(Whole(registry), expected);
      EXPECT_EQ(Read(magnet).open, OpenChoice::Ask);
      EXPECT_EQ(Read(!magnet).open, rememberedPlay ? OpenChoice::Play : OpenChoice::Download) << "the other kind";
      int chooserRuns = 0;
      LauncherHost host;
      host.setTitle = [](const std::string&) {};
      host.exePath = [] { return std::string(kSelf); };
      host.runChooser = [&](const std::string&) { ++chooserRuns; };
      // The chooser actions above run against the same recording shell, so whatever they started
      // is dropped before launches is expected to be empty.
      shell_.launches.clear();
      EXPECT_EQ(RunLauncher({magnet ? "magnet:?xt=urn:btih:1" : "C:\\T\\b.torrent"}, host), 0);
      EXPECT_EQ(chooserRuns, 1);
      EXPECT_TRUE(shell_.launches.empty());
    }
  }
}

// --- what is read ------------------------------------------------------------------------------

TEST_F(SettingsModel, TheRememberedProgramReadsAsTheChoiceTheLauncherWouldFollow) {
  struct Case {
    std::string remembered;
    OpenChoice open;
  };
  // Paths are compared without regard to case, so c:\apps\QUORVANE\VLC.EXE is still Play. For the
  // player the folder counts: vlc.exe in C:\Elsewhere is Download. For Quorvane a copy in another
  // folder, D:\Copy\quorvane.exe, still counts as none.
  const Case cases[] = {
      {"", OpenChoice::Ask},
      {kPlayer, OpenChoice::Play},
      {"c:\\apps\\QUORVANE\\VLC.EXE", OpenChoice::Play},
      {kClient, OpenChoice::Download},
      {"C:\\Elsewhere\\vlc.exe", OpenChoice::Download},  // another player: no Play of this one
      // Programs the launcher never hands anything to count as none.
      {kSelf, OpenChoice::Ask},
      {"D:\\Copy\\quorvane.exe", OpenChoice::Ask},
      {"C:\\Apps\\Quorvane\\uninstall.exe", OpenChoice::Ask},
  };
  for (const Case& c : cases) {
    for (const bool magnet : {false, true}) {
      SCOPED_TRACE(c.remembered + (magnet ? ", magnet" : ", torrent"));
      MemoryRegistry registry;
      // The registry is left empty without Prepare, so the two values saved below are the only
      // settings there are.
      UseRegistry use(registry);
      SaveDefaultExe(c.remembered, magnet);
      // The other kind holds Play throughout, so reading the wrong kind's value shows in every row
      // that expects Ask or Download.
      SaveDefaultExe(kPlayer, !magnet);
      EXPECT_EQ(Read(magnet).open, c.open);
      EXPECT_EQ(Read(!magnet).open, OpenChoice::Play);
    }
  }
}

TEST_F(SettingsModel, TheClientsAreTheChoosersListWithTheStoredOneFirstAndNeverQuorvane) {
  MemoryRegistry registry;
  Prepare(registry, {});
  UseRegistry use(registry);
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    // Changes only the stored client. The records still name Quorvane from Prepare, which is why
    // ownedBySelf is expected to be true below.
    SaveDefaultAssociation(kOther, magnet);
    KindSettings read = Read(magnet);
    EXPECT_EQ(read.client, kOther);
    ASSERT_EQ(read.clients.size(), 2u);
    EXPECT_EQ(read.clients[0].program, kOther);
    EXPECT_EQ(read.clients[1].program, kClient);
    EXPECT_EQ(read.clients[1].name, "fetcher");
    EXPECT_TRUE(read.ownedBySelf);
    EXPECT_EQ(read.owner.program, kSelf);

    for (const std::string& self : {std::string(kSelf), std::string("C:\\Apps\\Quorvane\\uninstall.exe")}) {
      SaveDefaultAssociation(self, magnet);
      read = Read(magnet);
      // An empty string means the setting was read and gives no client. An empty optional is
      // something else: the setting could not be read, as the test of wrong types shows.
      EXPECT_EQ(read.client, "") << "stored as " << self;
      for (const DownloadClient& client : read.clients) EXPECT_NE(client.program, self);
      // Left alone, it stays as it was.
      const auto before = Whole(registry);
      EXPECT_FALSE(ChangesSomething(read, {}));
      ApplyKindChoices(read, {}, kSelf);
      EXPECT_EQ(Whole(registry), before);
    }
  }
}

// --- nothing written that the user did not change ------------------------------------------------

TEST_F(SettingsModel, SettingsLeftAsTheyWereWriteNothing) {
  MemoryRegistry registry;
  Prepare(registry, {false, true, true});
  UseRegistry use(registry);
  ChooserStandIn view(false, kClient);
  ChooserActions(view).sDownloadMouseUp();  // Download remembered for torrent files
  ChooserStandIn magnetView(true, kClient);
  ChooserActions(magnetView).lRunPlayMouseUp();  // Play remembered for magnet links
  const auto before = Whole(registry);
  // Choosing what already holds is no change, and the client's path is compared without regard to
  // case.
  const struct {
    bool magnet;
    KindChoices choices;
  } cases[] = {
      {false, {}},
      {false, {OpenChoice::Download, {}}},
      {false, {OpenChoice::Download, std::string(kClient)}},
      {false, {std::nullopt, std::string("c:\\clients\\fetcher\\FETCHER.EXE")}},  // the same program
      {true, {OpenChoice::Play, {}}},
      {true, {OpenChoice::Play, std::string(kClient)}},
  };
  for (const auto& c : cases) {
    const KindSettings read = Read(c.magnet);
    EXPECT_FALSE(ChangesSomething(read, c.choices));
    ApplyKindChoices(read, c.choices, kSelf);
    // The snapshot is taken once, before the loop, so a write by any row shows in that row.
    EXPECT_EQ(Whole(registry), before);
  }
}

// A setting of the wrong type is reported once when read, and keeps its type and data unless
// the user sets that setting itself.
TEST_F(SettingsModel, AWrongTypedSettingIsReportedOnceAndStaysUnlessTheUserSetsIt) {
  // The length is given because a string built from the literal alone would end at the first zero
  // byte. The four bytes are the number 1 in the registry's little-endian order.
  const std::string dword("\1\0\0\0", 4);
  for (const bool magnet : {false, true}) {
    const std::string exe = magnet ? "DefaultExeMagnet" : "DefaultExe";
    const std::string client = magnet ? "DefaultAssociationMagnet" : "DefaultAssociation";
    for (const std::string& wrong : {exe, client}) {
      SCOPED_TRACE(wrong);
      MemoryRegistry registry;
      Prepare(registry, {});
      UseRegistry use(registry);
      // Comes after Prepare, so that it replaces whatever the take-over stored under this name.
      registry.CreateKey(RegRoot::CurrentUser, kSettings, regaccess::kAllAccess)->SetValue(wrong, regtype::kDword, dword);
      std::vector<std::string> reports;
      const KindSettings read = ReadKindSettings(magnet, kSelf, [&](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const ERegistryException& e) {
          reports.push_back(e.Message());
        }
      });
      // Comparing the whole list checks the count as well as the text: a second report would fail
      // here.
      EXPECT_EQ(reports, std::vector<std::string>{"Invalid data type for '" + wrong + "'"});
      // Only the setting of the wrong type comes back empty; its neighbour is still read. With
      // DefaultExe wrong, open is empty and client has a value.
      EXPECT_EQ(read.open.has_value(), wrong != exe);
      EXPECT_EQ(read.client.has_value(), wrong != client);
      // Takes a new snapshot at each call, so it shows the value after the latest apply and not as
      // it was at first.
      const auto value = [&] { return registry.Snapshot(RegRoot::CurrentUser)[std::string(kSettings) + "|" + wrong]; };

      // The other setting changes; this one stays as it was.
      const KindChoices other = wrong == exe ? KindChoices{std::nullopt, std::string(kOther)}
                                             : KindChoices{OpenChoice::Play, std::nullopt};
      EXPECT_TRUE(ChangesSomething(read, other));
      ApplyKindChoices(read, other, kSelf);
      EXPECT_EQ(value(), (MemoryRegistry::Value{regtype::kDword, dword}));

      // Set by the user, even to what it counted as, it is mended.
      const KindChoices itself = wrong == exe ? KindChoices{OpenChoice::Ask, std::nullopt}
                                              : KindChoices{std::nullopt, std::string(kClient)};
      // The setting was read as empty, so any choice differs from it. Even Ask, which is how the
      // launcher counts an unreadable program, has to be written.
      EXPECT_TRUE(ChangesSomething(read, itself));
      ApplyKindChoices(read, itself, kSelf);
      EXPECT_EQ(value().type, regtype::kSz);
    }
  }
}

TEST_F(SettingsModel, DownloadWithoutAUsableClientWritesNothingForIt) {
  // Three ways to have no client to download with: none chosen, one whose file does not exist, and
  // Quorvane itself.
  for (const std::string& client : {std::string(), std::string("C:\\Gone\\gone.exe"), std::string(kSelf)}) {
    SCOPED_TRACE(client);
    MemoryRegistry registry;
    UseRegistry use(registry);
    const KindSettings read = Read(false);
    const auto before = Whole(registry);
    // The empty string stands for no choice of client and is passed as an empty optional, not as a
    // client with an empty path.
    ApplyKindChoices(read, {OpenChoice::Download, client.empty() ? std::nullopt : std::optional(client)}, kSelf);
    const auto after = Whole(registry);
    // Download is remembered by storing the client's path, so without a usable client no value may
    // appear at all.
    EXPECT_EQ(after.first.count(std::string(kSettings) + "|DefaultExe"), 0u);
    EXPECT_EQ(after.first.count("Software\\Classes\\.torrent"), before.first.count("Software\\Classes\\.torrent"));
    // Of the three, only gone.exe is expected to be stored, giving a count of 1; for the other two
    // the value must not exist.
    EXPECT_EQ(after.first.count(std::string(kSettings) + "|DefaultAssociation"),
              client == "C:\\Gone\\gone.exe" ? 1u : 0u)
        << "a client that is gone is stored as the chooser stores it; never Quorvane";
  }
}

// --- the take-over of one kind -------------------------------------------------------------------

// After the chooser handed a kind to the client, the settings give it back to Quorvane, in the
// scope of its installation, and leave the other kind and the remembered programs alone.
TEST_F(SettingsModel, TakingOverOneKindWritesOnlyThatKindInTheInstallationsScope) {
  for (const bool allUsers : {false, true}) {
    for (const bool magnet : {false, true}) {
      SCOPED_TRACE(std::string(allUsers ? "all users" : "per user") + (magnet ? ", magnet" : ", torrent"));
      MemoryRegistry registry;
      Prepare(registry, {allUsers, true, false});
      UseRegistry use(registry);
      for (const bool kind : {false, true}) {
        ChooserStandIn view(kind, kClient);
        ChooserActions(view).sDownloadMouseUp();
        // The download above has just remembered the client. Storing the player over it gives a
        // known value, which the check after the take-over must find untouched.
        SaveDefaultExe(kPlayer, kind);
      }
      // Checks that the client really holds the kind; otherwise the take-over would have nothing
      // to do and the checks after it would pass on their own.
      ASSERT_FALSE(Read(magnet).ownedBySelf);
      const auto before = Whole(registry);

      TakeOverKind(magnet, kSelf);

      EXPECT_TRUE(Read(magnet).ownedBySelf);
      EXPECT_FALSE(Read(!magnet).ownedBySelf) << "the other kind stays with the client";
      EXPECT_EQ(ReadDefaultExe(magnet), kPlayer);
      EXPECT_EQ(GetDefaultAssociation(magnet), kClient) << "the client it took the kind from";
      EXPECT_EQ(GetEffectiveOwner(!magnet).program, kClient);
      // The root the take-over must not touch. With an installation for all users that is the
      // current user's part, compared with before.first; otherwise the machine's part, compared
      // with before.second.
      const RegRoot outside = allUsers ? RegRoot::CurrentUser : RegRoot::LocalMachine;
      EXPECT_EQ(registry.Snapshot(outside), outside == RegRoot::CurrentUser ? before.first : before.second)
          << "written beyond the installation's scope";
      // No user's choice names another program on this machine, so there is nothing to ask about.
      EXPECT_TRUE(boxes_.boxes.empty());
    }
  }
}

// Windows 10 and 11: while the user's choice names another program, the records alone do not
// make Quorvane the opener; the user is offered the page where only they can change it.
TEST_F(SettingsModel, TakingOverAKindTheUsersChoiceGivesElsewhereOffersTheDefaultAppsPage) {
  // Windows 11 also reports major version 10; builds from 22000 on are Windows 11.
  UseWindowsVersion windows11({10, 0, 22631});
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    MemoryRegistry registry;
    Prepare(registry, {});
    UseRegistry use(registry);
    // Prepare makes no class of this name. The user's choice below holds only a class, and the
    // command under it leads to the program that the question is expected to call pico.
    PutClasses(registry, RegRoot::CurrentUser, "Pico.Url\\Shell\\Open\\Command", "", Command(kOther));
    Put(registry, RegRoot::CurrentUser, magnet ? kUrlChoice : kFileChoice, "ProgId", magnet ? "Pico.Url" : "Pico.Torrent");
    boxes_.boxes.clear();
    shell_.launches.clear();
    shell_.files.insert("ms-settings:defaultapps?registeredAppUser=Quorvane");

    TakeOverKind(magnet, kSelf);

    // An ASSERT and not an EXPECT, because the lines below read element 0, which an empty list
    // does not have.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(boxes_.boxes[0].question);
    EXPECT_NE(boxes_.boxes[0].text.find(magnet ? "Magnet links with pico" : "torrent files with pico"), std::string::npos)
        << boxes_.boxes[0].text;
    EXPECT_EQ(boxes_.boxes[0].text.find(magnet ? "torrent files with" : "Magnet links with"), std::string::npos)
        << "names only the kind taken over";
    ASSERT_EQ(shell_.launches.size(), 1u);
    EXPECT_EQ(shell_.launches[0].file, "ms-settings:defaultapps?registeredAppUser=Quorvane");
  }
}

}  // namespace
}  // namespace qv::test
