// The chooser's decisions (what is stored, what is launched, when the window closes) on the
// in-memory registry, a recording shell and a recording window.
#include "ui/ChooserActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assoc/TorrentAssoc.h"
#include "build_config.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

// Drives ChooserActions through its mouse, click and key handlers and reads the outcome back from
// three places: the registry, the shell's list of launches and the window's own logs. A test first
// says which files exist, what the registry declares and how the user will answer the dialog or
// menu, then calls the handlers and compares. Torrent files and magnet links have separate
// settings and class records, so many tests also check that the other kind stayed untouched. The
// fixture's registry, shell, window and actions live through a whole test, so loops over cases
// must clear what the previous case left behind. Name only turns controls into readable words for
// the window's log and the failure traces.
const char* Name(ChooserControl control) {
  switch (control) {
    case ChooserControl::None: return "None";
    case ChooserControl::pPlay: return "pPlay";
    case ChooserControl::pDownload: return "pDownload";
    case ChooserControl::bSelectApp: return "bSelectApp";
    case ChooserControl::cbRemember: return "cbRemember";
    case ChooserControl::bCancel: return "bCancel";
    case ChooserControl::lTranslateTo: return "lTranslateTo";
  }
  // Reached only by a value outside the listed enumerators. The switch has no default label, so a
  // compiler that warns about unhandled enumerators can point at a newly added control.
  return "?";
}

// A chooser window that records what the actions do to it.
class RecordingView : public ChooserView {
 public:
  // The getters hand out the public fields below, so a test sets a field and the actions see it at
  // their next call.
  std::string TorrentParam() const override { return torrentParam; }
  bool IsMagnet() const override { return IsMagnetURI(torrentParam); }
  std::string ExeName() const override { return exeName; }
  std::string DownloadHandler() const override { return downloadHandler; }
  // Keeps both the current path and the history, because an unchanged path alone could not tell
  // "never set" from "set to the same client again".
  void SetDownloadHandler(const std::string& path) override {
    downloadHandler = path;
    handlersSet.push_back(path);
  }
  bool RememberChecked() const override { return remember; }
  std::string SiteText() const override { return siteText; }
  ChooserControl FocusedControl() const override { return focused; }
  // Moves the focus for real as well as logging it, so later key handling sees the panel that a
  // press has focused.
  void FocusControl(ChooserControl control) override {
    focused = control;
    looks.push_back(std::string("focus ") + Name(control));
  }
  void Repaint(ChooserControl control) override { looks.push_back(std::string("repaint ") + Name(control)); }
  bool PanelPressed(ChooserControl panel) const override { return pressed.count(panel) > 0; }
  // The set ignores a second press of the same panel, while the log gets a line for each call.
  // Tests that count presses therefore read the log, not the set.
  void SetPanelPressed(ChooserControl panel, bool on) override {
    if (on)
      pressed.insert(panel);
    else
      pressed.erase(panel);
    looks.push_back(std::string(on ? "press " : "release ") + Name(panel));
  }
  // Logs the preset before answering, so a cancelled dialog still leaves proof that it was opened
  // and with which path.
  std::optional<std::string> RunOpenDialog(const std::string& fileName) override {
    dialogPresets.push_back(fileName);
    return dialogAnswer;
  }
  // Plays the user's answer as an index into the items shown. With three items, -1 becomes 2, the
  // last one; without an answer the menu counts as closed. A scripted -1 needs a list that is not
  // empty, as the index is the size less one.
  std::optional<size_t> RunClientMenu(const std::vector<ClientMenuItem>& items) override {
    menus.push_back(items);
    if (!menuAnswer) return std::nullopt;
    return *menuAnswer < 0 ? items.size() - 1 : static_cast<size_t>(*menuAnswer);
  }
  void ShowLaunchError(const std::string& message) override { errors.push_back(message); }
  void ShowRefusedClient(const std::string& message) override { refusals.push_back(message); }
  // Counts instead of setting a flag, so a window closed twice would show up as 2.
  void Close() override { ++closes; }
  // There is no real window, so whatever asks for the owner gets null.
  void* Handle() const override { return nullptr; }

  // The defaults describe a torrent opened by an installed copy, with no client stored, the box
  // unticked and the focus on Play. Tests that assign a fresh RecordingView rely on coming back to
  // exactly this state.
  std::string torrentParam = "C:\\Torrents\\Some.Movie.2010.torrent";
  std::string exeName = "C:\\Apps\\Quorvane\\quorvane.exe";
  std::string downloadHandler;
  bool remember = false;
  std::string siteText;
  ChooserControl focused = ChooserControl::pPlay;
  std::set<ChooserControl> pressed;
  std::optional<std::string> dialogAnswer;  // what the user picks; nothing: cancel
  std::optional<int> menuAnswer;  // the item chosen, -1 the last ("Another app…"); nothing: closed

  // One log for focus, press, release and repaint together, so that their order relative to each
  // other can be compared, not just their number.
  std::vector<std::string> looks;
  std::vector<std::string> handlersSet;
  std::vector<std::string> dialogPresets;
  std::vector<std::vector<ClientMenuItem>> menus;
  std::vector<std::string> errors;
  std::vector<std::string> refusals;
  int closes = 0;
};

// Lies in the folder of the window's default exeName, which is where Play is expected to look for
// the player. Changing one path without the other breaks the Play tests.
constexpr const char* kPlayer = "C:\\Apps\\Quorvane\\vlc.exe";
constexpr const char* kClient = "C:\\Clients\\client.exe";
constexpr const char* kMagnet = "magnet:?xt=urn:btih:0123&dn=Some.Movie.2010";

// Gives each test a fresh registry, shell and window, with helpers that read registry values back
// as optional strings. Nothing means the value is missing, which differs from a value that is
// there but empty.
class ChooserActionsTest : public ::testing::Test {
 protected:
  // The raw value of the settings key, or nothing when it was never written.
  std::optional<std::string> Setting(std::string_view name) {
    return Value(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane", name);
  }
  // Looks only at the current user's classes, not at the machine's. The empty default name reads
  // the key's unnamed value, so a key that exists without one also gives nothing.
  std::optional<std::string> UserClasses(std::string_view path, std::string_view name = "") {
    return Value(RegRoot::CurrentUser, "Software\\Classes\\" + std::string(path), name);
  }
  // A missing key and a missing value both give nothing, and the type is read but not compared.
  // Strings are stored with their terminating null; going through c_str() cuts the data at the
  // first null, so "abc\0" compares equal to "abc".
  std::optional<std::string> Value(RegRoot root, const std::string& path, std::string_view name) {
    auto key = registry_.OpenKey(root, path, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
    return std::string(data.c_str());
  }
  // True as soon as one of the four settings exists, even with empty data. It does not look at the
  // class records, so tests check those separately through UserClasses.
  bool Stored() {
    for (const char* name : {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"})
      if (Setting(name)) return true;
    return false;
  }

  // The order of these members matters. Members are built from top to bottom and destroyed in
  // reverse, so the registry and the shell exist before the Use objects put them in place and
  // outlive them.
  MemoryRegistry registry_;
  RecordingShell shell_;
  UseRegistry useRegistry_{registry_};
  UseShell useShell_{shell_};
  RecordingView view_;
  // Built on view_ itself. Tests replace the window's state by assigning to view_, which keeps the
  // same object, so actions_ goes on working with the new state. Key state kept inside actions_ is
  // not reset by that.
  ChooserActions actions_{view_};
};

// --- Play -----------------------------------------------------------------------------

// Every launch and link comes right after the right to come to the front was handed on.
TEST_F(ChooserActionsTest, PlayLaunchesThePlayerBesideTheExeAndRemembersOnlyThatKindWhenTicked) {
  // One opened argument, the state of the box, and the exact parameter string the player must get.
  struct Case {
    std::string argument;
    bool remember;
    std::string parameters;
  };
  const Case cases[] = {
      {"C:\\Torrents\\a b.torrent", false, "\"C:\\Torrents\\a b.torrent\""},
      {"C:\\Torrents\\a b.torrent", true, "\"C:\\Torrents\\a b.torrent\""},
      {kMagnet, false, "\"magnet://?xt=urn:btih:0123&dn=Some.Movie.2010\""},
      {kMagnet, true, "\"magnet://?xt=urn:btih:0123&dn=Some.Movie.2010\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument + (c.remember ? " ticked" : " unticked"));
    // A ticked case stores the player, so without this the unticked case after it would find the
    // value of its predecessor.
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc");
    // Only files named here exist for the recording shell, so the player can be started and Play
    // succeeds.
    shell_.files = {kPlayer};
    shell_.launches.clear();
    view_ = RecordingView{};
    view_.torrentParam = c.argument;
    view_.remember = c.remember;

    actions_.lRunPlayMouseUp();

    ASSERT_EQ(shell_.launches.size(), 1u);
    EXPECT_EQ(shell_.launches[0], (RecordingShell::Launch{kPlayer, c.parameters, true, true}));
    EXPECT_EQ(view_.closes, 1);
    EXPECT_TRUE(view_.errors.empty());
    // Picks the setting that belongs to the kind. For the ticked magnet case DefaultExeMagnet must
    // hold the player and DefaultExe must stay missing.
    const bool magnet = IsMagnetURI(c.argument);
    EXPECT_EQ(Setting(magnet ? "DefaultExeMagnet" : "DefaultExe"),
              c.remember ? std::optional<std::string>(kPlayer) : std::nullopt);
    EXPECT_EQ(Setting(magnet ? "DefaultExe" : "DefaultExeMagnet"), std::nullopt);
    // Play concerns the player only, so it must not touch the two settings that hold the download
    // client.
    EXPECT_FALSE(Setting("DefaultAssociation") || Setting("DefaultAssociationMagnet"));
  }
}

// A network path with a file name in capitals: only the part after the last backslash is replaced,
// so "\\server\share\Q\QUORVANE.EXE" leads to "\\server\share\Q\vlc.exe" with the folder's
// spelling kept.
TEST_F(ChooserActionsTest, PlayerPathKeepsTheExeFolderAsItIs) {
  shell_.files = {"\\\\server\\share\\Q\\vlc.exe"};
  view_.exeName = "\\\\server\\share\\Q\\QUORVANE.EXE";
  actions_.lRunPlayMouseUp();
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, "\\\\server\\share\\Q\\vlc.exe");
}

// Run as vlc.exe, this program is the player path: remembered, every later open would start
// it again, and it would hand the argument on to itself.
TEST_F(ChooserActionsTest, PlayNeverRemembersThisProgramAsThePlayer) {
  view_.exeName = "C:\\Apps\\Quorvane\\vlc.exe";
  // The file exists, so a missing player cannot be the reason that nothing is stored. Whether a
  // launch happens is left open here.
  shell_.files = {view_.exeName};
  view_.remember = true;
  actions_.lRunPlayMouseUp();
  EXPECT_FALSE(Stored());
}

// No file is registered with the shell, so the launch fails. The setting is expected all the same:
// a ticked box is honoured even when the player cannot be started, and the open window lets the
// user choose something else.
TEST_F(ChooserActionsTest, MissingPlayerShowsTheErrorKeepsTheWindowAndStaysRemembered) {
  view_.remember = true;
  view_.torrentParam = kMagnet;
  actions_.lRunPlayMouseUp();
  EXPECT_EQ(view_.errors, std::vector<std::string>{std::string("Can not execute file ") + kPlayer});
  EXPECT_EQ(view_.closes, 0);
  EXPECT_EQ(Setting("DefaultExeMagnet"), kPlayer);
  EXPECT_EQ(shell_.launches.size(), 1u) << "the launch was tried";
}

// --- Download and client picking ----------------------------------------------------------

TEST_F(ChooserActionsTest, DownloadWithAnExistingClientLaunchesItWithoutAsking) {
  shell_.files = {kClient};
  view_.downloadHandler = kClient;
  view_.torrentParam = kMagnet;
  actions_.sDownloadMouseUp();
  EXPECT_TRUE(view_.dialogPresets.empty());
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0], (RecordingShell::Launch{kClient, std::string("\"") + kMagnet + "\"", true, true}));
  EXPECT_EQ(view_.closes, 1);
  EXPECT_FALSE(Stored());
  EXPECT_FALSE(UserClasses("Magnet")) << "unticked: the association stays";
}

TEST_F(ChooserActionsTest, DownloadWithoutAClientAsksAndCancellingChangesNothing) {
  // An empty setting and a path whose file is gone must both count as having no client. The
  // registry declares no clients either, so the dialog comes directly instead of a menu.
  for (const std::string stored : {"", "C:\\Gone\\old.exe"}) {
    SCOPED_TRACE(stored);
    view_ = RecordingView{};
    view_.downloadHandler = stored;
    // Ticked on purpose: with the box ticked a finished Download would write the association, so
    // the checks below show that cancelling stops before that step.
    view_.remember = true;
    actions_.sDownloadMouseUp();
    // The dialog starts from the stored text even if that file no longer exists.
    EXPECT_EQ(view_.dialogPresets, std::vector<std::string>{stored});
    EXPECT_TRUE(view_.handlersSet.empty());
    EXPECT_EQ(view_.downloadHandler, stored);
    EXPECT_TRUE(shell_.launches.empty());
    EXPECT_EQ(view_.closes, 0);
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_FALSE(Stored());
    EXPECT_FALSE(UserClasses(".torrent"));
  }
}

// Choosing a client is saved at once under the kind's own setting, without the box being ticked.
// The box only decides whether the association in the system's records goes to that client too.
TEST_F(ChooserActionsTest, ChoosingAClientStoresItUpdatesTheCaptionAndLaunchesIt) {
  shell_.files = {kClient};
  view_.dialogAnswer = kClient;
  actions_.sDownloadMouseUp();
  EXPECT_EQ(view_.handlersSet, std::vector<std::string>{kClient});
  EXPECT_EQ(Setting("DefaultAssociation"), kClient);
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), std::nullopt);
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, kClient);
  EXPECT_EQ(view_.closes, 1);
  EXPECT_FALSE(UserClasses(".torrent")) << "unticked: the association stays";
}

// The pick is stored and shown first, and only then is the file looked for. As it is missing, the
// download stops: no launch, no error box, and no association even though the box is ticked.
TEST_F(ChooserActionsTest, ChoosingAFileThatDoesNotExistStoresItButLaunchesNothing) {
  view_.dialogAnswer = "C:\\typed\\nothing.exe";
  view_.remember = true;
  actions_.sDownloadMouseUp();
  EXPECT_EQ(view_.handlersSet, std::vector<std::string>{"C:\\typed\\nothing.exe"});
  EXPECT_EQ(Setting("DefaultAssociation"), "C:\\typed\\nothing.exe");
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(view_.closes, 0);
  EXPECT_FALSE(UserClasses(".torrent"));
}

// The client button shares the picking with Download but ends there. The current client is offered
// as the dialog's starting point, and the new one replaces it for magnet links only.
TEST_F(ChooserActionsTest, SelectAppStoresTheClientOfThisKindEvenUnticked) {
  view_.torrentParam = kMagnet;
  view_.downloadHandler = kClient;
  view_.dialogAnswer = "C:\\Other\\other.exe";
  actions_.bSelectAppClick();
  EXPECT_EQ(view_.dialogPresets, std::vector<std::string>{kClient});
  EXPECT_EQ(view_.downloadHandler, "C:\\Other\\other.exe");
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), "C:\\Other\\other.exe");
  EXPECT_EQ(Setting("DefaultAssociation"), std::nullopt);
  EXPECT_TRUE(shell_.launches.empty()) << "picking alone launches nothing";
  EXPECT_EQ(view_.closes, 0);
}

// --- the client menu ---------------------------------------------------------------------------

constexpr const char* kFetcher = "C:\\Clients\\Fetcher\\fetcher.exe";
constexpr const char* kPico = "C:\\Clients\\Pico\\pico.exe";
constexpr const char* kBigly = "C:\\Clients\\Bigly\\bigly.exe";

// Three clients declared the ways programs declare themselves: Fetcher registered with its
// capabilities for both kinds, Pico in the extension's OpenWithProgids and as the owner of the
// magnet record, Bigly under Applications with the types it opens. Quorvane's own copy is
// registered too, and must not show.
class ChooserClientMenuTest : public ChooserActionsTest {
 protected:
  // The records are written before each test of this fixture. Tests that clear the registry
  // between cases must leave Software\Classes and the machine's records alone, or the declared
  // clients go with them.
  void SetUp() override {
    shell_.files = {kFetcher, kPico, kBigly, view_.exeName};
    Put(RegRoot::LocalMachine, "Software\\RegisteredApplications", "Fetcher", "Software\\Fetcher\\Capabilities");
    Put(RegRoot::LocalMachine, "Software\\Fetcher\\Capabilities", "ApplicationName", "Fetcher");
    Put(RegRoot::LocalMachine, "Software\\Fetcher\\Capabilities\\FileAssociations", ".torrent", "Fetcher.Torrent");
    // Fetcher declares a different command for each kind, which lets a test tell from the
    // parameters which declaration was used.
    Put(RegRoot::LocalMachine, "Software\\Fetcher\\Capabilities\\UrlAssociations", "magnet", "Fetcher.Magnet");
    Classes(RegRoot::LocalMachine, "Fetcher.Torrent\\shell\\open\\command", "", FetcherCommand(false));
    Classes(RegRoot::LocalMachine, "Fetcher.Magnet\\shell\\open\\command", "", FetcherCommand(true));
    Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Pico.Torrent", "");
    Classes(RegRoot::CurrentUser, ".torrent\\OpenWithProgids", "Quorvane.Torrent", "");
    Classes(RegRoot::CurrentUser, "Pico.Torrent\\shell\\open\\command", "", std::string("\"") + kPico + "\" \"%1\"");
    Classes(RegRoot::CurrentUser, "Quorvane.Torrent\\shell\\open\\command", "", "\"" + view_.exeName + "\" \"%1\"");
    // This is what makes Pico a client for magnet links. No display name is declared for it
    // anywhere, and the menus expect "pico", the file name without its extension.
    Classes(RegRoot::CurrentUser, "Magnet\\shell\\open\\command", "", std::string("\"") + kPico + "\" \"%1\"");
    // The ampersand is deliberate. In a Windows menu a single one marks the access key, so the
    // shown text must double it to "Bigly && Sons".
    Classes(RegRoot::LocalMachine, "Applications\\bigly.exe", "FriendlyAppName", "Bigly & Sons");
    // Only the torrent extension is listed, so Bigly must be absent from the menu for magnet
    // links.
    Classes(RegRoot::LocalMachine, "Applications\\bigly.exe\\SupportedTypes", ".torrent", "");
    Classes(RegRoot::LocalMachine, "Applications\\bigly.exe\\shell\\open\\command", "", std::string("\"") + kBigly + "\" \"%1\"");
  }
  // Builds the full command line with the program in quotes. For a magnet link it is
  // "C:\Clients\Fetcher\fetcher.exe" --magnet "%1", with --add in its place for a torrent.
  static std::string FetcherCommand(bool magnet) {
    return std::string("\"") + kFetcher + (magnet ? "\" --magnet \"%1\"" : "\" --add \"%1\"");
  }
  void Put(RegRoot root, const std::string& key, std::string_view name, const std::string& data) {
    // The null is added by hand because SetValue is given the raw data. Value() relies on cutting
    // it off again.
    registry_.CreateKey(root, key, regaccess::kAllAccess)->SetValue(name, regtype::kSz, data + '\0');
  }
  void Classes(RegRoot root, const std::string& key, std::string_view name, const std::string& data) {
    Put(root, "Software\\Classes\\" + key, name, data);
  }
  // The four menu fields that tests compare, in a type with its own equality so that whole menus
  // can be checked in one step. Two entries are equal only if all four fields match.
  struct Shown {
    std::string text, program;
    bool checked, separatorBefore;
    bool operator==(const Shown&) const = default;
  };
  // A menu that was not shown gives an empty list, so the comparison fails with a readable message
  // instead of reading past the end of the log.
  std::vector<Shown> ShownMenu(size_t which = 0) {
    std::vector<Shown> shown;
    if (which >= view_.menus.size()) return shown;
    for (const ClientMenuItem& item : view_.menus[which])
      shown.push_back({item.text, item.program, item.checked, item.separatorBefore});
    return shown;
  }
};

TEST_F(ChooserClientMenuTest, ListsTheKindsClientsWithTheCurrentOneTickedFirstAndTheOthersByName) {
  struct Case {
    const char* label;
    std::string argument, current;
    std::vector<Shown> menu;
  };
  // The current client comes first and ticked, then the others by name, then "Another app…" behind
  // a separator and without a program. With Pico current the torrent order is pico, Bigly,
  // Fetcher. A current client that the system does not list is neither added nor does it cause a
  // tick elsewhere.
  const Case cases[] = {
      {"torrent, Pico current",
       "C:\\Torrents\\a.torrent",
       kPico,
       {{"&1 pico", kPico, true, false},
        {"&2 Bigly && Sons", kBigly, false, false},
        {"&3 Fetcher", kFetcher, false, false},
        {"&Another app…", "", false, true}}},
      {"magnet, no current client", kMagnet, "", {{"&1 Fetcher", kFetcher, false, false}, {"&2 pico", kPico, false, false},
                                                  {"&Another app…", "", false, true}}},
      {"torrent, a current client the system does not list",
       "C:\\Torrents\\a.torrent",
       "C:\\Gone\\old.exe",
       {{"&1 Bigly && Sons", kBigly, false, false},
        {"&2 Fetcher", kFetcher, false, false},
        {"&3 pico", kPico, false, false},
        {"&Another app…", "", false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clearing the menu log is enough here. The unanswered menu counts as closed, so the other
    // logs must stay empty through all the cases, and the checks below would catch an entry left
    // by an earlier one.
    view_.menus.clear();
    view_.torrentParam = c.argument;
    view_.downloadHandler = c.current;
    actions_.bSelectAppClick();
    ASSERT_EQ(view_.menus.size(), 1u);
    EXPECT_EQ(ShownMenu(), c.menu);
    EXPECT_TRUE(view_.dialogPresets.empty()) << "the dialog waits for Another app…";
    EXPECT_TRUE(view_.handlersSet.empty()) << "closing the menu chooses nothing";
    EXPECT_FALSE(Stored());
  }
}

TEST_F(ChooserClientMenuTest, ChoosingAClientStoresItForTheKindAndNamesItButLaunchesNothing) {
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    // Removes only the program's settings. Deleting all of Software would also remove the clients
    // that SetUp declared for the current user.
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc");
    view_ = RecordingView{};
    view_.torrentParam = magnet ? kMagnet : "C:\\Torrents\\a.torrent";
    view_.downloadHandler = kPico;
    view_.menuAnswer = 1;  // torrent: Bigly & Sons, magnet: Fetcher
    const std::string chosen = magnet ? kFetcher : kBigly;
    actions_.bSelectAppClick();
    EXPECT_EQ(view_.handlersSet, std::vector<std::string>{chosen});
    EXPECT_EQ(Setting(magnet ? "DefaultAssociationMagnet" : "DefaultAssociation"), chosen);
    // The other kind's client must not follow: a choice made for a torrent says nothing about
    // links, and the reverse.
    EXPECT_EQ(Setting(magnet ? "DefaultAssociation" : "DefaultAssociationMagnet"), std::nullopt);
    EXPECT_TRUE(view_.dialogPresets.empty());
    EXPECT_TRUE(shell_.launches.empty());
    EXPECT_EQ(view_.closes, 0);
    EXPECT_FALSE(UserClasses("Torrent File")) << "unticked or not, picking hands nothing over";
  }
}

TEST_F(ChooserClientMenuTest, AnotherAppOpensTheFileDialogAtTheCurrentClient) {
  struct Case {
    const char* label;
    std::optional<std::string> picked;
  };
  const Case cases[] = {{"a program picked", std::string("D:\\Portable\\Tiny\\tiny.exe")}, {"cancelled", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc");
    view_ = RecordingView{};
    view_.downloadHandler = kPico;
    // Stands for the last entry, whatever the number of clients listed before it.
    view_.menuAnswer = -1;
    view_.dialogAnswer = c.picked;
    actions_.bSelectAppClick();
    EXPECT_EQ(view_.menus.size(), 1u);
    EXPECT_EQ(view_.dialogPresets, std::vector<std::string>{kPico});
    EXPECT_EQ(view_.downloadHandler, c.picked.value_or(kPico));
    // The dialog's answer is also the expected setting: a picked program must be stored, and a
    // cancelled dialog, holding nothing, must match a setting that was never written.
    EXPECT_EQ(Setting("DefaultAssociation"), c.picked);
  }
}

// Picks the first entry twice, once per kind. The settings are not cleared in between, since the
// torrent choice and the magnet choice go to different values and cannot hide each other.
TEST_F(ChooserClientMenuTest, DownloadWithoutAClientOffersTheMenuAndLaunchesTheChosenOneWithItsOwnCommand) {
  view_.menuAnswer = 0;  // Bigly & Sons: first by name, none current
  view_.downloadHandler = "";
  actions_.sDownloadMouseUp();
  ASSERT_EQ(view_.menus.size(), 1u);
  EXPECT_EQ(ShownMenu()[0], (Shown{"&1 Bigly && Sons", kBigly, false, false}));
  EXPECT_TRUE(view_.dialogPresets.empty());
  EXPECT_EQ(Setting("DefaultAssociation"), kBigly);
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, kBigly);
  EXPECT_EQ(view_.closes, 1);

  // Fetcher for a magnet link: started through the command it declared for links.
  view_ = RecordingView{};
  shell_.launches.clear();
  view_.torrentParam = kMagnet;
  view_.menuAnswer = 0;
  actions_.sDownloadMouseUp();
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, kFetcher);
  // The declared command's %1 is replaced by the link, giving --magnet "magnet:?xt=...". A client
  // without a declared command would get only the quoted link, as the earlier Download test
  // expects.
  EXPECT_EQ(shell_.launches[0].parameters, std::string("--magnet \"") + kMagnet + "\"");
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), kFetcher);
}

TEST_F(ChooserClientMenuTest, DownloadWithoutAClientClosingTheMenuChangesNothing) {
  // The box is ticked and the menu is left unanswered, so closing the menu must stop the download
  // before anything is stored or launched.
  view_.remember = true;
  actions_.sDownloadMouseUp();
  EXPECT_EQ(view_.menus.size(), 1u);
  EXPECT_TRUE(view_.dialogPresets.empty());
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(view_.closes, 0);
  EXPECT_FALSE(Stored());
}

// With no client known to the system, the menu would hold "Another app…" alone: the dialog
// opens at once.
TEST_F(ChooserActionsTest, WithoutAnyClientKnownTheClientButtonAndDownloadOpenTheDialogAtOnce) {
  shell_.files = {view_.exeName};
  // The name of the value is what counts here. Its data is an empty string, written as the single
  // terminating null.
  registry_.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\.torrent\\OpenWithProgids", regaccess::kAllAccess)
      ->SetValue("Quorvane.Torrent", regtype::kSz, std::string(1, '\0'));
  // Leads the declared class to this program's own file. It is the only candidate, and once it is
  // left out no client remains for a menu.
  registry_.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\Quorvane.Torrent\\shell\\open\\command", regaccess::kAllAccess)
      ->SetValue("", regtype::kSz, "\"" + view_.exeName + "\" \"%1\"" + '\0');
  actions_.bSelectAppClick();
  // The first dialog was cancelled, so there is still no client and Download has to ask again: two
  // dialogs in all, and no menu.
  actions_.sDownloadMouseUp();
  EXPECT_TRUE(view_.menus.empty());
  EXPECT_EQ(view_.dialogPresets.size(), 2u);
}

// The keys of the window: 1 and 2 run Play and Download wherever the focus is, as Space does
// on the focused panel; F4 and Alt+Down open the client menu in the Download panel only.
TEST_F(ChooserClientMenuTest, TheDigitKeysRunTheirPanelAndF4OrAltDownOpenTheMenuInTheDownloadPanel) {
  struct Case {
    ChooserControl focused;
    unsigned key;
    bool alt;
    std::string pressed;  // the panel whose pressed border the key down shows
    std::string file;     // launched on key up
    size_t menus;
  };
  // Pico is the stored client in each case, so Download starts it without asking. The focus is
  // placed away from the panel that a digit runs, which shows that digits do not depend on it,
  // unlike F4 and Alt+Down.
  const Case cases[] = {
      {ChooserControl::pDownload, kKey1, false, "pPlay", kPlayer, 0},
      {ChooserControl::bCancel, kKeyNumpad1, false, "pPlay", kPlayer, 0},
      {ChooserControl::cbRemember, kKey2, false, "pDownload", kPico, 0},
      {ChooserControl::pPlay, kKeyNumpad2, false, "pDownload", kPico, 0},
      {ChooserControl::pPlay, kKey1, true, "", "", 0},  // Alt+1 is no key of the window
      {ChooserControl::pDownload, kKeyF4, false, "", "", 1},
      {ChooserControl::bSelectApp, kKeyF4, false, "", "", 1},
      {ChooserControl::pDownload, kKeyDown, true, "", "", 1},
      {ChooserControl::bSelectApp, kKeyDown, true, "", "", 1},
      {ChooserControl::pPlay, kKeyF4, false, "", "", 0},
      {ChooserControl::cbRemember, kKeyDown, true, "", "", 0},
      {ChooserControl::pDownload, kKeyDown, false, "", "", 0},  // Down alone moves the focus
  };
  // Added to the files SetUp declared, not put in their place: the cases for key 2 still need Pico
  // to exist.
  shell_.files.insert(kPlayer);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.focused)) + " key " + std::to_string(c.key) + (c.alt ? " with Alt" : ""));
    shell_.launches.clear();
    view_ = RecordingView{};
    view_.focused = c.focused;
    view_.downloadHandler = kPico;
    // A new object for each case, so that no key remembered from an earlier case can let a release
    // act.
    ChooserActions actions(view_);
    // Windows reports keys pressed together with Alt through a separate message, which is why such
    // a press takes another entry point.
    if (c.alt)
      actions.FormSysKeyDown(c.key);
    else
      actions.FormKeyDown(c.key);
    EXPECT_EQ(view_.pressed.empty() ? "" : Name(*view_.pressed.begin()), c.pressed);
    // The release goes through the ordinary handler in the Alt cases too, as happens when Alt is
    // let go first. For Alt+1 this must not run Play, since the press was not accepted as a digit.
    actions.FormKeyUp(c.key);
    EXPECT_TRUE(view_.pressed.empty());
    // A missing launch and an expected empty file name are the same case, so one comparison covers
    // the keys that start something and those that do not.
    EXPECT_EQ(shell_.launches.empty() ? "" : shell_.launches[0].file, c.file);
    EXPECT_EQ(view_.closes, c.file.empty() ? 0 : 1);
    EXPECT_EQ(view_.menus.size(), c.menus);
  }
}

// The release of a digit that chose in the menu (or whose press went to another window) runs
// no panel.
TEST_F(ChooserClientMenuTest, ADigitReleasedWithoutItsPressReachingTheWindowRunsNothing) {
  shell_.files.insert(kPlayer);
  view_.focused = ChooserControl::bSelectApp;
  view_.downloadHandler = kPico;
  // The only press the actions see. The menu runs its own input while it is open, so a digit
  // pressed there would reach the window only as a release.
  actions_.FormKeyDown(kKeyF4);  // the menu opens; its digit 2 chooses
  // Both digit rows and F4 itself are released: none has a matching press of a panel, so neither
  // Play nor Download may run, although both could start their program.
  for (const unsigned key : {kKey1, kKey2, kKeyNumpad1, kKeyNumpad2, kKeyF4}) actions_.FormKeyUp(key);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_TRUE(view_.pressed.empty());
  EXPECT_EQ(view_.closes, 0);
}

// --- this program and its uninstaller are never the client ------------------------------------

constexpr const char* kCopy = "D:\\Portable\\Quorvane\\quorvane.exe";

// As the client, this program (or a copy) would be handed every open of the kind, without
// end; the uninstaller would uninstall. An uninstall.exe in a folder without Quorvane belongs
// to some other program, which may well be a torrent client: it is judged by what lies beside it.
TEST_F(ChooserActionsTest, PickingRefusesThisProgramItsCopiesAndTheirUninstallerAndChangesNothing) {
  struct Case {
    const char* label;
    std::string picked;
    std::vector<std::string> alsoThere;  // files besides the picked one
    bool refused;
  };
  // The last case is the counterpart to the refusals: the same file name as the uninstaller's, but
  // with no Quorvane in that folder, so it must be accepted like any other client.
  const Case cases[] = {
      {"this program, other letter case", "C:\\APPS\\quorvane\\QUORVANE.EXE", {}, true},
      {"another copy", kCopy, {}, true},
      {"the uninstaller beside it", "C:\\Apps\\Quorvane\\uninstall.exe", {}, true},
      {"the uninstaller beside a copy", "D:\\Portable\\Quorvane\\Uninstall.EXE", {kCopy}, true},
      {"an uninstall.exe with no Quorvane beside it", "D:\\Tools\\Fetcher\\uninstall.exe", {}, false},
  };
  for (const Case& c : cases) {
    // Both ways to the dialog are tried, since the refusal has to hold for the client button as
    // well as for Download.
    for (const bool throughDownload : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (throughDownload ? ", Download without a client" : ", the client button"));
      for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) registry_.DeleteKeyTree(root, "Software");
      shell_.launches.clear();
      view_ = RecordingView{};
      // Must follow the reset of view_, whose exeName it reads. The assignment drops the files of
      // the previous case before the extra ones are added.
      shell_.files = {view_.exeName, kClient, c.picked};
      shell_.files.insert(c.alsoThere.begin(), c.alsoThere.end());
      view_.remember = true;
      view_.dialogAnswer = c.picked;
      view_.menuAnswer = -1;  // "Another app…", where a menu shows
      if (!throughDownload) {
        // Gives the client button an existing choice to lose. A refused pick must leave both this
        // setting and the shown client as they were; through Download there is none, so the
        // setting must stay missing.
        SaveDefaultAssociation(kClient, false);
        view_.downloadHandler = kClient;
        actions_.bSelectAppClick();
      } else {
        actions_.sDownloadMouseUp();
      }

      if (c.refused) {
        ASSERT_EQ(view_.refusals.size(), 1u);
        // The message has to name the file as the user picked it, so it is clear which choice was
        // turned down.
        EXPECT_NE(view_.refusals[0].find(c.picked), std::string::npos) << view_.refusals[0];
        EXPECT_TRUE(view_.handlersSet.empty());
        EXPECT_EQ(view_.downloadHandler, throughDownload ? "" : kClient);
        EXPECT_EQ(Setting("DefaultAssociation"), throughDownload ? std::nullopt : std::optional<std::string>(kClient));
        EXPECT_FALSE(Setting("DefaultExe") || Setting("DefaultAssociationMagnet"));
        EXPECT_FALSE(UserClasses(".torrent") || UserClasses("Torrent File"));
        EXPECT_TRUE(shell_.launches.empty());
        EXPECT_EQ(view_.closes, 0);
      } else {
        EXPECT_TRUE(view_.refusals.empty());
        EXPECT_EQ(view_.handlersSet, std::vector<std::string>{c.picked});
        EXPECT_EQ(Setting("DefaultAssociation"), c.picked);
        // An accepted pick is stored on both ways, but only Download goes on to start it.
        ASSERT_EQ(shell_.launches.size(), throughDownload ? 1u : 0u);
        if (throughDownload) {
          EXPECT_EQ(shell_.launches[0].file, c.picked);
        }
      }
    }
  }
}

// A client that is this program counts as none: the user is asked for one, and nothing is
// handed to it, stored or started.
TEST_F(ChooserActionsTest, DownloadWithThisProgramAsTheClientAsksForAnother) {
  // The three stored values are the running program, a copy elsewhere and the uninstaller, which a
  // plain check for an existing file would accept as clients.
  for (const std::string& stored : {std::string("C:\\Apps\\Quorvane\\quorvane.exe"), std::string(kCopy),
                                   std::string("C:\\Apps\\Quorvane\\uninstall.exe")}) {
    SCOPED_TRACE(stored);
    for (const bool picksAClient : {false, true}) {
      for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) registry_.DeleteKeyTree(root, "Software");
      shell_.launches.clear();
      view_ = RecordingView{};
      // The stored path is listed as existing, so the question that follows comes from what the
      // file is and not from its being missing.
      shell_.files = {view_.exeName, kCopy, stored, kClient};
      view_.downloadHandler = stored;
      view_.remember = true;
      if (picksAClient) view_.dialogAnswer = kClient;

      actions_.sDownloadMouseUp();

      // The dialog still opens at the unsuitable path, as it does for a client that has
      // disappeared.
      EXPECT_EQ(view_.dialogPresets, std::vector<std::string>{stored});
      if (!picksAClient) {
        EXPECT_TRUE(shell_.launches.empty());
        EXPECT_FALSE(Stored());
        EXPECT_FALSE(UserClasses(".torrent") || UserClasses("Torrent File"));
        EXPECT_EQ(view_.closes, 0);
      } else {
        ASSERT_EQ(shell_.launches.size(), 1u);
        EXPECT_EQ(shell_.launches[0].file, kClient);
        EXPECT_EQ(Setting("DefaultAssociation"), kClient);
        // The box is ticked, so the kind goes to the newly picked client. The stored path must not
        // appear in the command.
        EXPECT_EQ(UserClasses("Torrent File\\Shell\\Open\\Command"), std::string("\"") + kClient + "\" \"%1\"");
      }
    }
  }
}

TEST_F(ChooserActionsTest, TickedDownloadHandsOnlyThatKindsAssociationToTheClient) {
  const std::string command = std::string("\"") + kClient + "\" \"%1\"";
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    // Each kind starts without class records, otherwise the torrent records of the first round
    // would make the magnet round's checks for their absence fail.
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Classes");
    shell_.files = {kClient};
    shell_.launches.clear();
    view_ = RecordingView{};
    view_.torrentParam = magnet ? kMagnet : "C:\\Torrents\\a.torrent";
    view_.downloadHandler = kClient;
    view_.remember = true;

    actions_.sDownloadMouseUp();

    if (magnet) {
      // A link needs one key only, as the scheme's key holds the command itself.
      EXPECT_EQ(UserClasses("Magnet\\Shell\\Open\\Command"), command);
      // Present and empty, which is not the same as missing: Windows takes a class key for a link
      // scheme only if it has this value, whatever its data.
      EXPECT_EQ(UserClasses("Magnet", "URL Protocol"), "");
      EXPECT_FALSE(UserClasses(".torrent"));
      EXPECT_FALSE(UserClasses("Torrent File"));
    } else {
      // A file type takes two steps: the extension's unnamed value gives the class name, and that
      // class holds the command. Both must be right for the client to be started.
      EXPECT_EQ(UserClasses(".torrent"), "Torrent File");
      EXPECT_EQ(UserClasses("Torrent File\\Shell\\Open\\Command"), command);
      EXPECT_FALSE(UserClasses("Magnet"));
    }
    ASSERT_EQ(shell_.launches.size(), 1u);
    EXPECT_EQ(shell_.launches[0].file, kClient);
    EXPECT_EQ(view_.closes, 1);
  }
}

// The user's choice in Windows outranks the records the hand-back writes: while it names this
// program, the client is remembered so that the shell's next start goes straight to it.
TEST_F(ChooserActionsTest, TickedDownloadRemembersTheClientWhileTheUsersChoiceStillNamesThisProgram) {
  struct Case {
    const char* label;
    bool magnet;
    const char* choiceKey;  // nullptr: no choice
    const char* progId;
    bool remembered;
  };
  // Windows keeps each user's chosen default in these places, one for file extensions and one for
  // link schemes, with the chosen class in the value ProgId.
  const char* fileChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent\\UserChoice";
  const char* urlChoice = "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\magnet\\UserChoice";
  // The choice matters by the program it leads to, not by merely existing. Quorvane.Magnet runs
  // this program, so the client is remembered; Client.Url already runs the client, so nothing more
  // is needed.
  const Case cases[] = {
      {"torrent, choice of Quorvane", false, fileChoice, "Quorvane.Torrent", true},
      {"magnet, choice of Quorvane", true, urlChoice, "Quorvane.Magnet", true},
      {"torrent, no choice", false, nullptr, "", false},
      {"magnet, no choice", true, nullptr, "", false},
      {"magnet, choice of the client", true, urlChoice, "Client.Url", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software");
    view_ = RecordingView{};
    shell_.files = {kClient, view_.exeName};
    view_.torrentParam = c.magnet ? kMagnet : "C:\\Torrents\\a.torrent";
    view_.downloadHandler = kClient;
    view_.remember = true;
    const std::string self = "\"" + view_.exeName + "\" \"%1\"";
    const std::string client = std::string("\"") + kClient + "\" \"%1\"";
    // All three classes are declared in each case, so the only difference between cases of one
    // kind is which class the user's choice names, if it names one.
    for (const auto& [progId, command] : {std::pair<std::string, std::string>{"Quorvane.Torrent", self},
                                          {"Quorvane.Magnet", self}, {"Client.Url", client}})
      registry_.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\" + progId + "\\Shell\\Open\\Command",
                          regaccess::kAllAccess)->SetValue("", regtype::kSz, command + '\0');
    if (c.choiceKey != nullptr)
      registry_.CreateKey(RegRoot::CurrentUser, c.choiceKey, regaccess::kAllAccess)
          ->SetValue("ProgId", regtype::kSz, std::string(c.progId) + '\0');

    // The client is already the stored one. The download must keep it, which the first check below
    // confirms.
    SaveDefaultAssociation(kClient, c.magnet);

    actions_.sDownloadMouseUp();

    EXPECT_EQ(Setting(c.magnet ? "DefaultAssociationMagnet" : "DefaultAssociation"), kClient)
        << "the stored client is still the client, never this program";
    // The client goes into the same setting that Play fills with the player, so a later start
    // without the window opens whichever of the two was chosen last.
    EXPECT_EQ(Setting(c.magnet ? "DefaultExeMagnet" : "DefaultExe"),
              c.remembered ? std::optional<std::string>(kClient) : std::nullopt);
    EXPECT_EQ(Setting(c.magnet ? "DefaultExe" : "DefaultExeMagnet"), std::nullopt) << "the other kind stays";
  }
}

// An installation for all users hands the kind back in the machine's records, which its
// uninstaller restores; a user who may not write there gets records of their own.
TEST_F(ChooserActionsTest, TickedDownloadOfAnAllUsersInstallationWritesWhereItsTakeOverWrote) {
  const std::string command = std::string("\"") + kClient + "\" \"%1\"";
  for (const bool machineWritable : {true, false}) {
    SCOPED_TRACE(machineWritable ? "administrator" : "standard user");
    // The denial comes last, so each case starts from empty roots that may be written.
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software");
    registry_.DeleteKeyTree(RegRoot::LocalMachine, "Software");
    shell_.launches.clear();
    view_ = RecordingView{};
    shell_.files = {kClient, view_.exeName};
    // Sets the scene by letting the program take the kind over for all users. It has to run before
    // the denial below, because it writes to the machine's records itself.
    SetTorrentAssociation(view_.exeName, TakeOverOptions{AssocScope::AllUsers, view_.exeName});
    // Without this record in place the rest would prove nothing, so the test stops here if the
    // take-over did not reach the machine's classes.
    ASSERT_EQ(Value(RegRoot::LocalMachine, "Software\\Classes\\Torrent File\\Shell\\Open\\Command", ""),
              "\"" + view_.exeName + "\" \"%1\"");
    // Stands for a standard user: the take-over stays readable, but the hand-back cannot be
    // written over it. This is the last round, so the denial need not be lifted.
    if (!machineWritable) registry_.Deny(RegRoot::LocalMachine, "Software\\Classes", regaccess::kWrite);
    view_.downloadHandler = kClient;
    view_.remember = true;

    actions_.sDownloadMouseUp();

    const auto machine = Value(RegRoot::LocalMachine, "Software\\Classes\\Torrent File\\Shell\\Open\\Command", "");
    if (machineWritable) {
      EXPECT_EQ(machine, command);
      // The administrator's change goes to the machine's records only. A copy under the user would
      // take precedence there and outlast a later change of the machine's record.
      EXPECT_FALSE(UserClasses(".torrent")) << "nothing of the user's own to leave behind";
    } else {
      EXPECT_EQ(UserClasses("Torrent File\\Shell\\Open\\Command"), command);
    }
    ASSERT_EQ(shell_.launches.size(), 1u);
    EXPECT_EQ(shell_.launches[0].file, kClient);
  }
}

TEST_F(ChooserActionsTest, AFailedTakeOverAbortsTheDownloadBeforeTheLaunch) {
  // Puts a four-byte number where the command string belongs, which makes the take-over fail with
  // a registry exception when it meets that value.
  registry_.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\Magnet\\Shell\\Open\\Command", regaccess::kAllAccess)
      ->SetValue("", regtype::kDword, std::string(4, '\0'));
  shell_.files = {kClient};
  view_.torrentParam = kMagnet;
  view_.downloadHandler = kClient;
  view_.remember = true;
  // The exception leaves the handler instead of becoming a launch error. The association is
  // written before the launch, so the client has not been started and the window is still open.
  EXPECT_THROW(actions_.sDownloadMouseUp(), ERegistryException);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_EQ(view_.closes, 0);
  EXPECT_TRUE(view_.errors.empty());
}

TEST_F(ChooserActionsTest, FailedClientLaunchNamesTheClientAndKeepsTheAssociation) {
  // The file test finds the client, yet the shell cannot start it.
  class UnstartableShell : public RecordingShell {
    intptr_t Open(std::string_view file, std::string_view parameters, void* owner) override {
      RecordingShell::Open(file, parameters, owner);
      return 5;  // access denied
    }
  } shell;
  shell.files = {kClient};
  // Takes the place of the fixture's shell until the test ends. It is declared after the shell it
  // refers to, so it is destroyed first.
  UseShell use{shell};
  view_.downloadHandler = kClient;
  view_.remember = true;
  actions_.sDownloadMouseUp();
  EXPECT_EQ(view_.errors, std::vector<std::string>{std::string("Can not execute file ") + kClient});
  EXPECT_EQ(view_.closes, 0);
  // Nothing is rolled back: the association was handed over before the launch and stays with the
  // client that failed to start.
  EXPECT_EQ(UserClasses("Torrent File\\Shell\\Open\\Command"), std::string("\"") + kClient + "\" \"%1\"");
}

// --- Press and release looks, keyboard, closing ---------------------------------------------

TEST_F(ChooserActionsTest, PressFocusesMarksAndRepaintsInOrderAndReleaseUndoesTheMark) {
  view_.focused = ChooserControl::bCancel;
  actions_.lPlayMouseDown(ChooserControl::pDownload);
  // The focus moves first, so the repaints that follow draw the new state. The checkbox and the
  // Cancel button are repainted as well, while the release below needs only the panel, since the
  // focus no longer changes.
  EXPECT_EQ(view_.looks, (std::vector<std::string>{"focus pDownload", "press pDownload", "repaint pDownload",
                                                    "repaint cbRemember", "repaint bCancel"}));
  view_.looks.clear();
  actions_.lPlayMouseUp(ChooserControl::pDownload);
  EXPECT_EQ(view_.looks, (std::vector<std::string>{"release pDownload", "repaint pDownload"}));
  EXPECT_TRUE(view_.pressed.empty());
}

TEST_F(ChooserActionsTest, HeldSpacePressesOnceAndTheReleasePlays) {
  shell_.files = {kPlayer};
  // Windows repeats the key-down message while a key is held. Only the first of the five may press
  // and repaint, or the window would redraw for as long as the key is down.
  for (int repeat = 0; repeat < 5; ++repeat) actions_.FormKeyDown(kKeySpace);
  EXPECT_EQ(std::count(view_.looks.begin(), view_.looks.end(), "press pPlay"), 1);
  EXPECT_EQ(std::count(view_.looks.begin(), view_.looks.end(), "repaint bCancel"), 1);
  EXPECT_TRUE(shell_.launches.empty()) << "nothing acts before the key comes up";
  actions_.FormKeyUp(kKeySpace);
  EXPECT_TRUE(view_.pressed.empty());
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0].file, kPlayer);
  EXPECT_EQ(view_.closes, 1);
}

TEST_F(ChooserActionsTest, KeysActOnlyOnAFocusedPanel) {
  struct Case {
    ChooserControl focused;
    unsigned key;
    bool pressed;       // key down shows the pressed border
    std::string file;   // launched on key up; empty: nothing
    bool dialog;        // key up opened the open-file dialog
    int closes;
  };
  // Buttons and the checkbox handle Space and Enter themselves, so acting on them here would act
  // twice. Escape is the exception, closing the window from a panel and a button alike, without a
  // pressed border.
  const Case cases[] = {
      {ChooserControl::pPlay, kKeySpace, true, kPlayer, false, 1},
      {ChooserControl::pPlay, kKeyEnter, true, kPlayer, false, 1},
      {ChooserControl::pDownload, kKeySpace, true, "", true, 0},  // no client yet: asks
      {ChooserControl::pDownload, kKeyEnter, true, "", true, 0},
      {ChooserControl::bCancel, kKeySpace, false, "", false, 0},  // the button clicks itself
      {ChooserControl::bCancel, kKeyEnter, false, "", false, 0},
      {ChooserControl::bSelectApp, kKeySpace, false, "", false, 0},
      {ChooserControl::cbRemember, kKeySpace, false, "", false, 0},
      {ChooserControl::None, kKeyEnter, false, "", false, 0},
      {ChooserControl::pPlay, 'A', false, "", false, 0},
      {ChooserControl::pPlay, 0x09 /* Tab */, false, "", false, 0},
      {ChooserControl::pPlay, kKeyEscape, false, "", false, 1},
      {ChooserControl::bCancel, kKeyEscape, false, "", false, 1},
      {ChooserControl::bSelectApp, kKeyEscape, false, "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.focused)) + " key " + std::to_string(c.key));
    registry_.DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc");
    shell_.files = {kPlayer};
    shell_.launches.clear();
    view_ = RecordingView{};
    view_.focused = c.focused;
    // Ticked in each case, so a Play that runs leaves a setting behind, and the last check can
    // tell by it whether Play ran.
    view_.remember = true;

    actions_.FormKeyDown(c.key);
    EXPECT_EQ(!view_.pressed.empty(), c.pressed);
    actions_.FormKeyUp(c.key);

    EXPECT_TRUE(view_.pressed.empty());
    EXPECT_EQ(shell_.launches.empty() ? "" : shell_.launches[0].file, c.file);
    // Download finds no client and an unanswered dialog, so it asks, is cancelled and leaves the
    // window open.
    EXPECT_EQ(!view_.dialogPresets.empty(), c.dialog);
    EXPECT_EQ(view_.closes, c.closes);
    EXPECT_EQ(Stored(), !c.file.empty()) << "only a Play stores here";
  }
}

// The release of a key whose press went elsewhere: Enter or Escape that closed a dialog
// (the error box, the open-file dialog), or the Enter that started the program.
TEST_F(ChooserActionsTest, KeyUpWithoutItsKeyDownDoesNothing) {
  shell_.files = {kPlayer};
  for (const ChooserControl focused : {ChooserControl::pPlay, ChooserControl::pDownload}) {
    view_.focused = focused;
    // A fresh object has seen no key go down, as when the program has just started.
    ChooserActions actions(view_);
    // Releases alone, before any press: no key may play, download or close.
    for (const unsigned key : {kKeyEnter, kKeySpace, kKeyEscape}) actions.FormKeyUp(key);
    actions.FormKeyDown(kKeyEnter);
    actions.FormKeyUp(kKeySpace);  // another key's release
    // Escape is pressed but Space is released. The window must stay open, so closing belongs to
    // Escape's own release and not to its press.
    actions.FormKeyDown(kKeyEscape);
    actions.FormKeyUp(kKeySpace);
  }
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_TRUE(view_.dialogPresets.empty());
  EXPECT_EQ(view_.closes, 0);
  EXPECT_FALSE(Stored());
}

TEST_F(ChooserActionsTest, EachKeyDownAllowsOneAction) {
  // A failing Play keeps the window open, so a second release must not play again.
  actions_.FormKeyDown(kKeyEnter);
  // The player does not exist, so this release tries the launch, shows an error and leaves the
  // window open for the second release, which must find the press already used up.
  actions_.FormKeyUp(kKeyEnter);
  actions_.FormKeyUp(kKeyEnter);
  EXPECT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(view_.errors.size(), 1u);
  // A new press allows a new try, with the other key as well: two launches in total.
  actions_.FormKeyDown(kKeySpace);
  actions_.FormKeyUp(kKeySpace);
  EXPECT_EQ(shell_.launches.size(), 2u);
}

TEST_F(ChooserActionsTest, CancelClosesWithoutStoringOrLaunching) {
  // The tick alone saves nothing: it takes effect only when Play or Download runs.
  view_.remember = true;
  actions_.bCancelClick();
  EXPECT_EQ(view_.closes, 1);
  EXPECT_TRUE(shell_.launches.empty());
  EXPECT_FALSE(Stored());
}

// --- Links ----------------------------------------------------------------------------------

TEST(PercentEncodeQueryValue, KeepsUnreservedAndEncodesEveryOtherByte) {
  struct Case {
    std::string text, encoded;
  };
  // A space becomes %20 and not a plus sign, and a real plus sign becomes %2B, so the two stay
  // distinct. The byte E9 must give %E9, which goes wrong if a signed char is widened before it is
  // printed as hex. The explicit length of 3 keeps the null inside the last text.
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"Rarbg & Co", "Rarbg%20%26%20Co"},
      {"a+b=c?d#e/f%g", "a%2Bb%3Dc%3Fd%23e%2Ff%25g"},
      {"\"'<>[]!*()", "%22%27%3C%3E%5B%5D%21%2A%28%29"},
      {"\xE9\xFF\x01", "%E9%FF%01"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncodeQueryValue(c.text), c.encoded) << c.text;
}

TEST_F(ChooserActionsTest, SiteLinkOpensTheSearchForTheEncodedSiteText) {
  view_.siteText = "Team Rock & Roll";
  actions_.lSiteClick();
  ASSERT_EQ(shell_.launches.size(), 1u);
  // "Team Rock & Roll" becomes Team%20Rock%20%26%20Roll. Left as it is, the ampersand would end
  // the query value after "Rock". The address goes in as the file to open, with no parameters.
  EXPECT_EQ(shell_.launches[0],
            (RecordingShell::Launch{std::string(QV_SEARCH_ENDPOINT) + "/search?q=Team%20Rock%20%26%20Roll", "", true}));
  EXPECT_EQ(view_.closes, 0);
  EXPECT_TRUE(view_.errors.empty()) << "a failed open is ignored";
}

TEST_F(ChooserActionsTest, TranslateLinkOpensTheInvitationPage) {
  // Like the site link, this opens an address built from a configured endpoint and leaves the
  // window open, so the user can still choose Play or Download afterwards.
  actions_.lTranslateToClick();
  ASSERT_EQ(shell_.launches.size(), 1u);
  EXPECT_EQ(shell_.launches[0],
            (RecordingShell::Launch{std::string(QV_TRANSLATE_ENDPOINT) + "/project/zantrope/invite", "", true}));
  EXPECT_EQ(view_.closes, 0);
  EXPECT_TRUE(view_.errors.empty());
}

}  // namespace
}  // namespace qv::test
