// The chooser's actions on the real window, driven by real input (SendInput) under Wine:
// a copy of quorvane.exe in a folder of its own, with a recording stand-in named vlc.exe
// beside it and a recording stand-in client. Each stand-in records its arguments in
// "<its path>.args".
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Registry.h"
#include "tests/support/RealInput_win.h"
#include "tests/support/WindowProbe_win.h"
#include "tests/support/Process_win.h"
#include "ui/ChooserIds.h"
#include "ui/ControlDescription.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

// The path is relative to a root. Setting and Store use it under the current user, while
// ForgetEverything removes it under both roots.
constexpr const char* kSettingsPath = "Software\\Velmarc\\Quorvane";
// The test of the Play panel skips exactly the seven characters of "magnet:" with kMagnetLink + 7,
// so a change to the start of this link has to be carried over there. The ampersands and percent
// escapes show whether a launch passes the link on untouched.
constexpr const char* kMagnetLink = "magnet:?xt=urn:btih:0123456789&dn=Some.Movie.2010&tr=udp%3A%2F%2Ft";
// The space in the folder name matters: if the path were launched without quotes, it would arrive
// in the record as two arguments and fail the comparison with a list of one.
constexpr const char* kTorrentFile = "C:\\My Torrents\\Some.Movie.2010.torrent";

RegistryBackend& Registry() { return SeamDefault<RegistryBackend>(); }

// The keys a run may write: the settings and the association records of both kinds.
void ForgetEverything() {
  // The settings of both roots: a machine-wide take-over of an earlier test keeps its backup there.
  for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) Registry().DeleteKeyTree(root, kSettingsPath);
  // The torrent association spans two of these trees, the extension key and the "Torrent File" key
  // it points to. They are removed together, because a leftover of either would pass for a result
  // of the next run.
  for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    for (const char* key : {"Software\\Classes\\.torrent", "Software\\Classes\\Torrent File", "Software\\Classes\\Magnet"})
      Registry().DeleteKeyTree(root, key);
}

// Gives nothing when the key or the value is missing, but an empty string when the value exists
// and is empty; the tests rely on that difference. The type is read and not compared.
std::optional<std::string> ReadValue(RegRoot root, const std::string& path, const std::string& name) {
  auto key = Registry().OpenKey(root, path, regaccess::kRead);
  uint32_t type = 0;
  std::string data;
  if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
  // Going through c_str() cuts the data at its first NUL, so a stored "C:\a.exe" with its
  // terminator compares equal to the plain text the tests expect.
  return std::string(data.c_str());
}

// The result tells presence first and content second: an expression such as Setting(a) ||
// Setting(b) asks whether either value was written at all, whatever it holds.
std::optional<std::string> Setting(const std::string& name) { return ReadValue(RegRoot::CurrentUser, kSettingsPath, name); }

// Has to run before Start when the chooser is meant to open with the value already in place, as
// the tests with a stored client do.
void Store(const std::string& name, const std::string& value) {
  auto key = Registry().CreateKey(RegRoot::CurrentUser, kSettingsPath, regaccess::kAllAccess);
  ASSERT_NE(key, nullptr);
  // Registry strings are stored with their terminating NUL, which SetValue gets as part of the
  // data; ReadValue cuts it off again.
  ASSERT_TRUE(key->SetValue(name, regtype::kSz, value + '\0'));
}

// --- real input ----------------------------------------------------------------------------

void SendMouse(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the screen, whatever its size. On a screen
  // 1920 wide, x = 960 becomes 960 * 65535 / 1919, rounded to 32785, and the last column, 1919,
  // becomes exactly 65535.
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  // The move flag is added to every event, so a button event also places the pointer at its point.
  // Flags of 0 therefore mean a plain move.
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

// Presses and releases at one point in one go: the system stamps them all at once, so that
// they make a double-click however long this thread waits between calls.
void SendMouseAtOnce(std::initializer_list<DWORD> flags, POINT at) {
  std::vector<INPUT> inputs;
  for (const DWORD flag : flags) {
    INPUT& input = inputs.emplace_back();
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flag | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Waits until a window of another process is gone; the file dialog under Wine may take a
// while to answer a key.
bool WaitUntilGone(HWND window, DWORD timeoutMs = 10000) {
  // The elapsed time is an unsigned difference, which stays right when the tick count wraps: from
  // 0xFFFFFFF0 to 0x00000010 it gives 32 ms.
  const DWORD start = GetTickCount();
  while (IsWindow(window) && GetTickCount() - start < timeoutMs) Sleep(50);
  // The window is asked for once more after the loop, so one that vanished during the last sleep
  // still counts as gone.
  return !IsWindow(window);
}

// The pointer arrives in a step of its own before the press, so the target sees a move first and
// then the button. Other buttons need both flags given as a matching pair.
void ClickAt(POINT at, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP) {
  SendMouse(0, at);
  SendMouse(downFlag, at);
  SendMouse(upFlag, at);
}

// The colour of one pixel of the screen, from a screenshot of the X display. Wine starts the
// Unix tool without waiting for it, so the result is written under a temporary name, renamed
// when complete, and waited for.
std::optional<COLORREF> ScreenPixel(POINT at) {
  const std::string unixPath = UniqueUnixPath("qv-chooser-pixel") + ".txt";
  // Wine maps drive Z: to the root of the Unix file system, so the shell command and the Windows
  // calls below reach the same file under these two names.
  const std::string windowsPath = "Z:" + unixPath;
  // A file left under this name would end the wait below at once with an old colour.
  DeleteFileA(windowsPath.c_str());
  const std::string crop = std::to_string(at.x) + "+" + std::to_string(at.y);
  // For the point (400, 250) the crop reads 1x1+400+250, a single pixel of the root window. The
  // "&&" keeps a failed screenshot from being renamed, so the wait below then runs out and the
  // result is empty.
  RunAndWait("/bin/sh -c \"/usr/bin/import -window root -crop 1x1+" + crop + " txt:" + unixPath + ".part && mv " +
             unixPath + ".part " + unixPath + "\"");
  std::string text;
  // The loop ends with the first text it reads. While the file is missing it tries up to 100 times
  // with 50 ms between, about five seconds.
  for (int i = 0; i < 100 && text.empty(); ++i) {
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Sleep(50);
      continue;
    }
    text.resize(256);
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    // Cuts the buffer to the bytes really read. A read of nothing leaves the text empty, and the
    // loop tries again.
    text.resize(read);
  }
  DeleteFileA(windowsPath.c_str());
  // "# ImageMagick pixel enumeration: ..." then "0,0: (r,g,b)  #RRGGBB  srgb(...)"
  const size_t hash = text.find('#', text.find('\n'));
  // The search for '#' began after the first line break because the header line starts with a '#'
  // of its own. Without a line break both searches end in npos, and the result is empty, as it is
  // when fewer than six characters follow the '#'.
  if (hash == std::string::npos || hash + 7 > text.size()) return std::nullopt;
  // The text holds red first, while a COLORREF keeps red in its lowest byte, so the parts are
  // taken out and put together anew. "#FF8000" gives red 255, green 128 and blue 0, which RGB
  // turns into 0x000080FF.
  const unsigned long rgb = std::stoul(text.substr(hash + 1, 6), nullptr, 16);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- the fixture -----------------------------------------------------------------------------

class ChooserGui : public ::testing::Test {
 protected:
  // Each test begins with an empty registry state, a fresh product and a client in its folder, but
  // without a player. A test that expects Play to succeed has to call InstallPlayer itself.
  void SetUp() override {
    ForgetEverything();
    ASSERT_TRUE(CopyFileA(ProductPath().c_str(), product_.c_str(), FALSE));
    CreateDirectoryA(clientDir_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), client_.c_str(), FALSE));
  }
  // The process goes before the keys: a chooser still running could write its settings again after
  // the clean-up and pass them on to the next test.
  void TearDown() override {
    if (child_) child_.reset();  // terminates a window that is still open
    ForgetEverything();
  }

  // Puts the recorder under the name the product looks for beside itself. The FALSE lets the copy
  // replace an existing file, so the loops can call this in every round.
  void InstallPlayer() { ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), player_.c_str(), FALSE)); }
  // An empty result means that no record appeared in time, which serves as proof that nothing was
  // launched; such checks pass a short timeout. A test that launches repeatedly has to delete the
  // old record first, or it would be found again.
  std::optional<std::vector<std::string>> PlayerRecord(DWORD timeoutMs = 10000) {
    return WaitForRecord(player_ + ".args", timeoutMs);
  }
  std::optional<std::vector<std::string>> ClientRecord(DWORD timeoutMs = 10000) {
    return WaitForRecord(client_ + ".args", timeoutMs);
  }

  // Starts the product on the argument and waits until its chooser is shown with the Play
  // panel focused.
  void Start(const std::string& argument) {
    // Program and argument are quoted separately, so that spaces in either keep them as two parts.
    // In a loop, emplace first destroys the process object of the round before.
    child_.emplace("\"" + product_ + "\" \"" + argument + "\"");
    window_ = WaitForWindow(child_->Id(), std::string(kChooserClass), std::string(kChooserCaption), 15000);
    ASSERT_NE(window_, nullptr) << "the chooser did not appear";
    // Key tests send input right after this call. Without the wait for the focus, their first key
    // could go to another window or be lost.
    ASSERT_TRUE(WaitForFocus(ChooserId::pPlay));
  }

  POINT CentreOf(ChooserId id) { return ScreenCentre(window_, id); }
  std::string ControlText(ChooserId id) { return DescribeControl(window_, id).text; }
  bool HasFocus(ChooserId id) { return FocusedControl(window_) == static_cast<int>(id); }

  bool WaitForFocus(ChooserId control) {
    for (int i = 0; i < 100 && !HasFocus(control); ++i) Sleep(50);
    return HasFocus(control);
  }
  // One Tab, as the user presses it; returns once the focus has moved on, so that the next
  // key is not pressed before the window has taken this one, however busy the machine.
  void TabOnce() {
    const int before = FocusedControl(window_);
    Tap(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl(window_) != before; })) << "Tab left the focus on " << before;
  }
  // Moves the focus with Tab, as the user does, until it is on the control.
  void TabTo(ChooserId target) {
    for (int i = 0; i < 6 && !HasFocus(target); ++i) ASSERT_NO_FATAL_FAILURE(TabOnce());
    ASSERT_TRUE(WaitForFocus(target));
  }

  // Ticks "Remember my choice" with the mouse and moves the focus on to `target` with Tab.
  void TickRemember(ChooserId target) {
    ClickAt(CentreOf(ChooserId::cbRemember));
    ASSERT_TRUE(WaitUntil([&] { return DescribeControl(window_, ChooserId::cbRemember).checked; }))
        << "the click did not tick Remember";
    TabTo(target);
  }

  // Judges by the end of the process, not by the window alone, so a chooser that hides its window
  // and lingers does not count as closed.
  bool Closes(DWORD timeoutMs = 10000) { return child_->Wait(timeoutMs).has_value(); }
  // Allows half a second for a late close before it decides, so it belongs after the input whose
  // effect is in question.
  bool StaysOpen() { return !child_->Wait(500).has_value() && IsWindow(window_); }

  // The open-file dialog of the product, once it takes input: its file-name field has the
  // focus and its thread answers.
  HWND WaitForOpenDialog() {
    const auto dialog = WaitForMessageBox(child_->Id(), "Open");
    if (!dialog) return nullptr;
    // The dialog exists before its field can take text. Focus on one of its children is the sign
    // that typing will arrive, and ChooseInDialog depends on it.
    for (int i = 0; i < 100 && !IsChild(dialog->window, FocusedWindow(dialog->window)); ++i) Sleep(50);
    DWORD_PTR ignored = 0;
    // WM_NULL has no effect of its own; a reply only shows that the dialog's thread handles
    // messages. The time limit and the hung flag keep the test from waiting forever on a thread
    // that does not answer.
    SendMessageTimeoutA(dialog->window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    Sleep(200);
    return dialog->window;
  }
  // Puts the path into the dialog's focused file-name field and presses Enter.
  void ChooseInDialog(HWND dialog, const std::string& path) {
    const HWND field = FocusedWindow(dialog);
    ASSERT_TRUE(IsChild(dialog, field));
    // The system carries the text of WM_SETTEXT across the process border, so a pointer of this
    // process works here. The wide form keeps names in other scripts intact.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
    Tap(VK_RETURN);
  }

  // The paths below are built from this one and from each other in declaration order, so the order
  // of these members must stay. MakeTempDir's result is used with its separator already at the
  // end.
  std::string dir_ = MakeTempDir("chooser");
  std::string product_ = dir_ + "quorvane.exe";
  std::string player_ = dir_ + "vlc.exe";
  // The trailing backslash is needed, since the client's file name is appended directly.
  std::string clientDir_ = dir_ + "Client\\";
  std::string client_ = clientDir_ + "client.exe";
  ScopedEnv recordBesideTheProgram_{"QV_RECORD_FILE", ""};
  ScopedEnv language_{"LANGUAGE", "en"};
  // Empty until Start. Resetting it ends the process, which TearDown does for a window still open
  // and a loop can do between rounds.
  std::optional<ChildProcess> child_;
  HWND window_ = nullptr;
};

// --- Play ------------------------------------------------------------------------------------

TEST_F(ChooserGui, SpaceOnThePlayPanelLaunchesThePlayerAndCloses) {
  struct Case {
    std::string argument, received;
  };
  const Case cases[] = {
      {kTorrentFile, kTorrentFile},
      {kMagnetLink, std::string("magnet://") + (kMagnetLink + 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    InstallPlayer();
    // The record of the round before would satisfy PlayerRecord at once, even if this round
    // launched nothing.
    DeleteFileA((player_ + ".args").c_str());
    // A failed ASSERT inside a helper leaves only that helper. This wrapper makes the test stop as
    // well, instead of sending keys to a window that never came.
    ASSERT_NO_FATAL_FAILURE(Start(c.argument));
    Tap(VK_SPACE);
    const auto received = PlayerRecord();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, std::vector<std::string>{c.received});
    EXPECT_TRUE(Closes());
    EXPECT_FALSE(Setting("DefaultExe") || Setting("DefaultExeMagnet")) << "unticked: nothing remembered";
  }
}

TEST_F(ChooserGui, RememberTickedStoresThePlayerForThatKindOnly) {
  InstallPlayer();
  ASSERT_NO_FATAL_FAILURE(Start(kMagnetLink));
  ASSERT_NO_FATAL_FAILURE(TickRemember(ChooserId::pPlay));
  Tap(VK_SPACE);
  ASSERT_TRUE(PlayerRecord().has_value());
  EXPECT_TRUE(Closes());
  EXPECT_EQ(Setting("DefaultExeMagnet"), player_);
  // The two kinds have separate values, so a player remembered for magnet links must leave the
  // torrent value unwritten.
  EXPECT_EQ(Setting("DefaultExe"), std::nullopt);
}

TEST_F(ChooserGui, MissingPlayerShowsTheErrorAndKeepsTheWindowAndTheRememberedPlayer) {
  // InstallPlayer is left out on purpose, so no vlc.exe lies beside the product and the launch has
  // to fail.
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  ASSERT_NO_FATAL_FAILURE(TickRemember(ChooserId::pPlay));
  Tap(VK_SPACE);
  const auto box = WaitForMessageBox(child_->Id(), "Error");
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Can not execute file " + player_);
  // Enter closes the box; its release over the chooser must not play again.
  Tap(VK_RETURN);
  EXPECT_TRUE(WaitUntilGone(box->window));
  EXPECT_TRUE(StaysOpen());
  EXPECT_FALSE(WaitForMessageBox(child_->Id(), "Error", 1000).has_value()) << "the launch ran again";
  // The choice is stored even though the launch failed, so the setting holds a path at which no
  // file exists yet.
  EXPECT_EQ(Setting("DefaultExe"), player_);
}

TEST_F(ChooserGui, HeldSpaceShowsThePressedBorderAndPlaysOnRelease) {
  InstallPlayer();
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  const RECT panel = ScreenBounds(window_, ChooserId::pPlay);
  const POINT topEdge{(panel.left + panel.right) / 2, panel.top};
  // What the screen shows is waited for: the window paints when it gets to it.
  std::optional<COLORREF> seen;
  EXPECT_TRUE(WaitUntil([&] { return (seen = ScreenPixel(topEdge)) == GetSysColor(COLOR_WINDOW); }))
      << "no border at rest: " << std::hex << seen.value_or(CLR_INVALID);

  for (int repeat = 0; repeat < 6; ++repeat) SendKey(VK_SPACE, true);  // auto-repeat
  EXPECT_TRUE(WaitUntil([&] { return (seen = ScreenPixel(topEdge)) == GetSysColor(COLOR_WINDOWFRAME); }))
      << "pressed border while held: " << std::hex << seen.value_or(CLR_INVALID);
  EXPECT_FALSE(PlayerRecord(300).has_value()) << "nothing acts before the release";
  SendKey(VK_SPACE, false);

  const auto received = PlayerRecord();
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{kTorrentFile});
  EXPECT_TRUE(Closes());
}

TEST_F(ChooserGui, AnyPointerButtonPressesAndActsAlsoWhenReleasedOutside) {
  struct Case {
    const char* name;
    DWORD down, up;
    bool releaseOutside;
  };
  const Case cases[] = {
      {"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, false},
      {"middle", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, false},
      {"left, released outside", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallPlayer();
    DeleteFileA((player_ + ".args").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
    const POINT onPanel = CentreOf(ChooserId::pPlay);
    SendMouse(0, onPanel);
    SendMouse(c.down, onPanel);
    // The name label lies off the panel. The panel that got the press still acts when the button
    // comes up over the label.
    const POINT release = c.releaseOutside ? CentreOf(ChooserId::lName) : onPanel;
    // The pointer moves with the button held, and the check that nothing has run yet comes before
    // the release. A launch on the press would be caught here.
    SendMouse(0, release);
    EXPECT_FALSE(PlayerRecord(200).has_value()) << "the press alone does nothing";
    SendMouse(c.up, release);
    ASSERT_TRUE(PlayerRecord().has_value());
    EXPECT_TRUE(Closes());
  }
}

// --- Download and client picking ---------------------------------------------------------------

TEST_F(ChooserGui, DownloadWithoutAClientAsksAndCancellingChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  // The caption is kept from before the dialog and compared with itself later, so the test does
  // not depend on its wording.
  const std::string caption = ControlText(ChooserId::lDownloadBy);
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  Tap(VK_SPACE);
  const HWND dialog = WaitForOpenDialog();
  ASSERT_NE(dialog, nullptr) << "no open-file dialog";
  Tap(VK_ESCAPE);  // cancels the dialog; its release over the chooser closes nothing
  EXPECT_TRUE(WaitUntilGone(dialog));
  EXPECT_TRUE(StaysOpen());
  EXPECT_EQ(ControlText(ChooserId::lDownloadBy), caption);
  EXPECT_FALSE(Setting("DefaultAssociation") || Setting("DefaultAssociationMagnet"));
  EXPECT_FALSE(ClientRecord(300).has_value());
}

TEST_F(ChooserGui, DownloadWithoutAClientStoresAndLaunchesTheChosenOne) {
  ASSERT_NO_FATAL_FAILURE(Start(kMagnetLink));
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  Tap(VK_SPACE);
  const HWND dialog = WaitForOpenDialog();
  ASSERT_NE(dialog, nullptr) << "no open-file dialog";
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(dialog, client_));
  const auto received = ClientRecord();
  ASSERT_TRUE(received.has_value());
  // Play rewrites the start of a magnet link for the player; Download must not, and the client
  // gets the link exactly as the product did.
  EXPECT_EQ(*received, std::vector<std::string>{kMagnetLink}) << "the link unchanged for a client";
  EXPECT_TRUE(Closes());
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), client_);
  EXPECT_EQ(Setting("DefaultAssociation"), std::nullopt);
  // The empty name reads the key's default value, where Windows looks for the command line of a
  // verb.
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, "Software\\Classes\\Magnet\\Shell\\Open\\Command", ""), std::nullopt)
      << "unticked: the association stays";
}

TEST_F(ChooserGui, SelectAppStoresTheClientAndNamesItUnderDownloadOnly) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  ClickAt(CentreOf(ChooserId::bSelectApp));
  const HWND dialog = WaitForOpenDialog();
  ASSERT_NE(dialog, nullptr) << "no open-file dialog";
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(dialog, client_));
  EXPECT_TRUE(WaitUntilGone(dialog));
  EXPECT_TRUE(StaysOpen());
  EXPECT_EQ(Setting("DefaultAssociation"), client_);
  const std::string caption = ControlText(ChooserId::lDownloadBy);
  EXPECT_NE(caption.find("client"), std::string::npos) << caption;
  EXPECT_EQ(caption.find("another app"), std::string::npos) << caption;
  EXPECT_FALSE(ClientRecord(300).has_value()) << "picking alone launches nothing";

  // The Download panel now launches the picked client without asking.
  ASSERT_NO_FATAL_FAILURE(TabOnce());  // bSelectApp -> cbRemember ... the focus is on bSelectApp after the click
  ASSERT_NO_FATAL_FAILURE(TabOnce());
  ASSERT_NO_FATAL_FAILURE(TabOnce());
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  Tap(VK_RETURN);
  const auto received = ClientRecord();
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{kTorrentFile});
  EXPECT_TRUE(Closes());
}

// This program, another copy of it and its uninstaller are refused in the file dialog with a
// message from the chooser: nothing is stored, handed over or started, and the chooser stays.
TEST_F(ChooserGui, DownloadRefusesThisProgramItsCopyAndItsUninstallerFromTheFileDialog) {
  const std::string uninstaller = dir_ + "uninstall.exe";
  ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), uninstaller.c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  ASSERT_NO_FATAL_FAILURE(TickRemember(ChooserId::pDownload));
  const std::string caption = ControlText(ChooserId::lDownloadBy);
  for (const std::string& picked : {product_, ProductPath(), uninstaller}) {
    SCOPED_TRACE(picked);
    ASSERT_TRUE(WaitForFocus(ChooserId::pDownload));
    Tap(VK_SPACE);  // no client yet: the file dialog
    const HWND dialog = WaitForOpenDialog();
    ASSERT_NE(dialog, nullptr) << "no open-file dialog";
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(dialog, picked));
    const auto box = WaitForMessageBox(child_->Id(), "Select the download client");
    ASSERT_TRUE(box.has_value()) << "not refused";
    EXPECT_NE(box->text.find(picked), std::string::npos) << box->text;
    EXPECT_EQ(GetWindow(box->window, GW_OWNER), window_) << "the message is not the chooser's";
    PressOk(box->window);
    EXPECT_TRUE(WaitUntilGone(box->window));
    EXPECT_TRUE(StaysOpen());
    EXPECT_EQ(ControlText(ChooserId::lDownloadBy), caption);
  }
  EXPECT_FALSE(Setting("DefaultAssociation") || Setting("DefaultAssociationMagnet") || Setting("DefaultExe"));
  for (const char* key : {"Software\\Classes\\.torrent", "Software\\Classes\\Torrent File\\Shell\\Open\\Command"})
    EXPECT_EQ(ReadValue(RegRoot::CurrentUser, key, ""), std::nullopt) << key;
  EXPECT_FALSE(WaitForRecord(uninstaller + ".args", 300).has_value()) << "the uninstaller was started";
}

TEST_F(ChooserGui, RememberWithDownloadHandsOnlyThatKindsAssociationToTheClient) {
  const std::string command = "\"" + client_ + "\" \"%1\"";
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    // The torrent round leaves association keys behind, which the magnet round would otherwise
    // read as its own.
    ForgetEverything();
    DeleteFileA((client_ + ".args").c_str());
    // With a client stored beforehand, Download launches it without opening the file dialog, so
    // only the hand-over of the association is under test.
    Store(magnet ? "DefaultAssociationMagnet" : "DefaultAssociation", client_);
    ASSERT_NO_FATAL_FAILURE(Start(magnet ? kMagnetLink : kTorrentFile));
    ASSERT_NO_FATAL_FAILURE(TickRemember(ChooserId::pDownload));
    Tap(VK_SPACE);
    const auto received = ClientRecord();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, std::vector<std::string>{magnet ? kMagnetLink : kTorrentFile});
    EXPECT_TRUE(Closes());
    // All three places are read in both rounds, so that a write to the wrong kind shows up. A
    // magnet link has its command directly under its key, while .torrent names a second key that
    // holds the command.
    const auto magnetCommand =
        ReadValue(RegRoot::CurrentUser, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "");
    const auto torrentProgId = ReadValue(RegRoot::CurrentUser, "Software\\Classes\\.torrent", "");
    const auto torrentCommand =
        ReadValue(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell\\Open\\Command", "");
    if (magnet) {
      EXPECT_EQ(magnetCommand, command);
      EXPECT_EQ(torrentProgId, std::nullopt);
      EXPECT_EQ(torrentCommand, std::nullopt);
    } else {
      EXPECT_EQ(torrentProgId, "Torrent File");
      EXPECT_EQ(torrentCommand, command);
      EXPECT_EQ(magnetCommand, std::nullopt);
    }
  }
}

// --- Pointer releases without a press ----------------------------------------------------------

TEST_F(ChooserGui, APressOnTheBackgroundDraggedOntoPlayLaunchesNothing) {
  InstallPlayer();
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  POINT background{Scaled(6), Scaled(100)};  // left of the name, above the panels
  ClientToScreen(window_, &background);
  // Makes sure that the starting point hits no control. A layout change that moved one there would
  // turn the test into an ordinary press on that control.
  ASSERT_EQ(ControlAt(window_, {Scaled(6), Scaled(100)}), 0);
  SendMouse(0, background);
  SendMouse(MOUSEEVENTF_LEFTDOWN, background);
  const POINT onPlay = CentreOf(ChooserId::pPlay);
  // A stop halfway makes the pointer travel as in a real drag, instead of jumping straight onto
  // the panel.
  SendMouse(0, {(background.x + onPlay.x) / 2, (background.y + onPlay.y) / 2});
  SendMouse(0, onPlay);
  SendMouse(MOUSEEVENTF_LEFTUP, onPlay);
  EXPECT_FALSE(PlayerRecord(1500).has_value()) << "the release alone played";
  EXPECT_TRUE(StaysOpen());
  // A click of its own on Play still plays.
  ClickAt(onPlay);
  EXPECT_TRUE(PlayerRecord().has_value());
  EXPECT_TRUE(Closes());
}

// The file list of the open-file dialog (made anew for each folder it opens).
HWND FileList(HWND dialog) {
  HWND found = nullptr;
  // EnumChildWindows also visits children of children, so the list is found however deep the
  // dialog nests it. Returning FALSE stops at the first match, and without one the result stays
  // null.
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM parameter) -> BOOL {
        if (ClassOf(child) != "SysListView32") return TRUE;
        *reinterpret_cast<HWND*>(parameter) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The items of a list view of another process, as the list itself lays them out: its
// messages carry pointers into its own memory, so the answers go through memory lent there.
class RemoteList {
 public:
  explicit RemoteList(HWND list) : list_(list) {
    DWORD id = 0;
    GetWindowThreadProcessId(list, &id);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process_ != nullptr) memory_ = VirtualAllocEx(process_, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteList() {
    if (memory_ != nullptr) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteList(const RemoteList&) = delete;
  RemoteList& operator=(const RemoteList&) = delete;

  int Count() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }
  std::wstring Text(int item) const {
    if (memory_ == nullptr) return {};
    LVITEMW request{};
    request.iSubItem = 0;
    request.cchTextMax = kTextChars;
    request.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(memory_) + sizeof request);
    if (!WriteProcessMemory(process_, memory_, &request, sizeof request, nullptr)) return {};
    const auto length = static_cast<size_t>(Send(LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(memory_)));
    wchar_t text[kTextChars] = {};
    if (!ReadProcessMemory(process_, request.pszText, text, sizeof text, nullptr)) return {};
    return std::wstring(text, std::min<size_t>(length, kTextChars - 1));
  }
  // The item's label on the screen; nothing when the list does not say.
  std::optional<RECT> LabelOnScreen(int item) const {
    RECT label{LVIR_LABEL, 0, 0, 0};
    if (memory_ == nullptr || !WriteProcessMemory(process_, memory_, &label, sizeof label, nullptr) ||
        !Send(LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(memory_)) ||
        !ReadProcessMemory(process_, memory_, &label, sizeof label, nullptr) || IsRectEmpty(&label))
      return std::nullopt;
    MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&label), 2);
    return label;
  }

 private:
  static constexpr int kTextChars = 260;
  static constexpr size_t kBytes = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(list_, message, wParam, lParam, SMTO_NORMAL, 20000, &answer) ? answer : 0;
  }
  HWND list_;
  HANDLE process_ = nullptr;
  void* memory_ = nullptr;
};

// The centre of the client's entry in the dialog's list, once the list shows the client's
// folder (its only program); nothing until then.
std::optional<POINT> ClientEntry(HWND dialog) {
  const HWND list = FileList(dialog);
  if (list == nullptr) return std::nullopt;
  const RemoteList items(list);
  if (items.Count() != 1 || items.Text(0).rfind(L"client", 0) != 0) return std::nullopt;
  const std::optional<RECT> label = items.LabelOnScreen(0);
  if (!label) return std::nullopt;
  return POINT{(label->left + label->right) / 2, (label->top + label->bottom) / 2};
}

TEST_F(ChooserGui, ADoubleClickPickingAClientLaunchesItOnceAndItsReleaseNothing) {
  for (const bool throughThePanel : {false, true}) {
    SCOPED_TRACE(throughThePanel ? "Download only, no client yet" : "the client button");
    ForgetEverything();
    DeleteFileA((client_ + ".args").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
    const POINT onPanel = CentreOf(ChooserId::pDownload);
    if (throughThePanel) {
      ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
      Tap(VK_SPACE);
    } else {
      ClickAt(CentreOf(ChooserId::bSelectApp));
    }
    const HWND dialog = WaitForOpenDialog();
    ASSERT_NE(dialog, nullptr) << "no open-file dialog";
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(dialog, clientDir_));  // opens the client's folder
    std::optional<POINT> entry;
    ASSERT_TRUE(WaitUntil([&] { return (entry = ClientEntry(dialog)).has_value(); }))
        << "the dialog does not show the client's folder";
    // The dialog moved so that the client's entry lies over the Download panel.
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, frame.left + onPanel.x - entry->x, frame.top + onPanel.y - entry->y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] {
      entry = ClientEntry(dialog);
      return entry && entry->x == onPanel.x && entry->y == onPanel.y;
    })) << "the dialog did not move";
    const POINT item = *entry;
    // Down, up, down: the dialog closes on the second press; its release falls on the panel.
    SendMouse(0, item);
    SendMouseAtOnce({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN}, item);
    ASSERT_TRUE(WaitUntilGone(dialog)) << "the double-click picked nothing";
    SendMouse(MOUSEEVENTF_LEFTUP, item);
    if (throughThePanel) {
      ASSERT_TRUE(ClientRecord().has_value()) << "the picked client was not launched";
      DeleteFileA((client_ + ".args").c_str());
      EXPECT_FALSE(ClientRecord(2000).has_value()) << "launched a second time";
      EXPECT_TRUE(Closes());
    } else {
      EXPECT_FALSE(ClientRecord(2000).has_value()) << "the release over the panel launched the client";
      EXPECT_TRUE(StaysOpen());
      EXPECT_EQ(Setting("DefaultAssociation"), client_);
      child_.reset();
    }
  }
}

// --- Screen readers, tips and other processes ------------------------------------------------------

// The WinEvents of one other process, received while this thread runs its messages.
class WinEventLog {
 public:
  // The log is registered before the hook is set, so the callback has a target from the first
  // event on. There is one static slot, so only one log may exist at a time.
  WinEventLog(DWORD processId, DWORD event) {
    log_ = this;
    // The same event is given as both ends of the range, and the process id limits it to one
    // program. Out-of-context events arrive on the thread that set the hook, and only while it
    // handles messages, which WaitFor does.
    hook_ = SetWinEventHook(event, event, nullptr, Record, processId, 0, WINEVENT_OUTOFCONTEXT);
  }
  ~WinEventLog() {
    UnhookWinEvent(hook_);
    log_ = nullptr;
  }
  // Waits for an event on the client area of `window` with that child id.
  bool WaitFor(HWND window, long child, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      for (size_t i = 0; i < seen_.size(); ++i) {
        if (seen_[i].window == window && seen_[i].object == OBJID_CLIENT && seen_[i].child == child) {
          // Removes the match and everything before it, so successive calls check the order of
          // events. With 6 and 7 logged, waiting for 7 drops both, and a later wait for 6 needs a
          // new event.
          seen_.erase(seen_.begin(), seen_.begin() + static_cast<long>(i) + 1);
          return true;
        }
      }
      Sleep(20);
    }
    return false;
  }

 private:
  struct Event {
    HWND window;
    LONG object, child;
  };
  // Runs inside the message loop of WaitFor, on the same thread, so the list needs no lock.
  static void CALLBACK Record(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (log_ != nullptr) log_->seen_.push_back({window, object, child});
  }
  // The callback has no parameter for data of its own, so it finds the log through this static
  // pointer.
  static inline WinEventLog* log_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Event> seen_;
};

TEST_F(ChooserGui, ReadersInAnotherProcessFollowEachTabStepToTheFocusedControl) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  // Set up after Start, so the focus that Play gets at the beginning is not among the logged
  // events.
  WinEventLog focus(child_->Id(), EVENT_OBJECT_FOCUS);
  // Child ids of the chooser's accessible tree: Play 5, Download 6, the client button 7,
  // Remember 8, Cancel 9 (the translation link, 10, is hidden in English).
  const struct {
    // The first five steps go once round the tab order back to Play. The last one holds Shift and
    // steps from Play backwards to Cancel, across the end of the order.
    bool backwards;
    long child;
  } steps[] = {{false, 6}, {false, 7}, {false, 8}, {false, 9}, {false, 5}, {true, 9}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.child);
    if (step.backwards) SendKey(VK_SHIFT, true);
    Tap(VK_TAB);
    if (step.backwards) SendKey(VK_SHIFT, false);
    EXPECT_TRUE(focus.WaitFor(window_, step.child));
  }
}

std::vector<HWND> TipsShowing(DWORD processId, const std::string& text) {
  std::vector<HWND> tips;
  // Only a tip with exactly this text counts, so other tips of the same process do not disturb the
  // checks for presence or absence.
  for (const HWND tip : WindowsOf(processId, "QuorvaneTip"))
    if (TextOf(tip) == text) tips.push_back(tip);
  return tips;
}

TEST_F(ChooserGui, RememberShowsHowToGetTheWindowBackOnHoverAndOnFocus) {
  const std::string tip =
      "Hold Shift while opening to see this window again.\n"
      "To change the remembered choice, open Quorvane settings in the Start menu.";
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  EXPECT_TRUE(TipsShowing(child_->Id(), tip).empty());
  SendMouse(0, CentreOf(ChooserId::cbRemember));
  EXPECT_TRUE(WaitUntil([&] { return !TipsShowing(child_->Id(), tip).empty(); }, 5000)) << "no tip on hover";
  SendMouse(0, CentreOf(ChooserId::lName));
  EXPECT_TRUE(WaitUntil([&] { return TipsShowing(child_->Id(), tip).empty(); }, 5000)) << "the tip stays";
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::cbRemember));
  EXPECT_TRUE(WaitUntil([&] { return !TipsShowing(child_->Id(), tip).empty(); }, 5000)) << "no tip on focus";
  Tap(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return TipsShowing(child_->Id(), tip).empty(); }, 5000));
}

TEST_F(ChooserGui, AnAskerThatHangsCannotFreezeTheWindowThatDescribesItsControls) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  // A window whose thread stops taking messages once it is made.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HWND hung = nullptr;
  // Both events are manual-reset and stay set once signalled, so it does not matter which thread
  // gets there first.
  HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread asker([&] {
    // A window belongs to the thread that creates it, and this thread goes on to wait without
    // handling messages, so messages sent to the window from elsewhere get no answer.
    hung = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetEvent(made);
    WaitForSingleObject(release, INFINITE);
    // Only the thread that made a window can destroy it, so this happens here once the test lets
    // the thread go.
    DestroyWindow(hung);
  });
  // The thread writes the handle before it signals, so after this wait the handle can be read
  // here.
  WaitForSingleObject(made, 5000);
  ASSERT_NE(hung, nullptr);
  PostMessageA(window_, RegisterWindowMessageA(kDescribeControlsMessage), reinterpret_cast<WPARAM>(hung), 0);
  Sleep(300);
  // A window stuck in a call answers sent messages still, but takes no posted ones: closing
  // shows that it runs its messages again.
  PostMessageA(window_, WM_CLOSE, 0, 0);
  // The outcome is kept and checked at the very end, after the thread has been released and
  // joined. A thread object destroyed while still joinable would end the whole test program.
  const bool closed = Closes(8000);
  SetEvent(release);
  asker.join();
  CloseHandle(release);
  CloseHandle(made);
  EXPECT_TRUE(closed) << "the chooser waits for the hung asker";
}

// --- Closing -------------------------------------------------------------------------------

TEST_F(ChooserGui, EscapeCancelAndSpaceOnCancelCloseWithoutStoringOrLaunching) {
  enum class Way { Escape, ClickCancel, SpaceOnCancel };
  for (const Way way : {Way::Escape, Way::ClickCancel, Way::SpaceOnCancel}) {
    SCOPED_TRACE(static_cast<int>(way));
    ForgetEverything();
    InstallPlayer();
    DeleteFileA((player_ + ".args").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
    // The box is ticked in each of the three ways, since an unticked chooser would store nothing
    // anyway. Only the third way needs the focus on Cancel, where Space then clicks the button.
    ASSERT_NO_FATAL_FAILURE(TickRemember(way == Way::SpaceOnCancel ? ChooserId::bCancel : ChooserId::pPlay));
    switch (way) {
      case Way::Escape: Tap(VK_ESCAPE); break;
      case Way::ClickCancel: ClickAt(CentreOf(ChooserId::bCancel)); break;
      case Way::SpaceOnCancel: Tap(VK_SPACE); break;
    }
    EXPECT_TRUE(Closes());
    EXPECT_FALSE(PlayerRecord(300).has_value());
    EXPECT_FALSE(Setting("DefaultExe") || Setting("DefaultExeMagnet") || Setting("DefaultAssociation"));
  }
}

// --- folders and names in other scripts --------------------------------------------------------

// The same set-up in folders whose names no Western code page holds: the product and its
// player in a Japanese folder, the client in a Cyrillic one.
class ChooserGuiInScripts : public ChooserGui {
 protected:
  // The base class has already built its paths, and each is a separate string, so all of them have
  // to be set again with the folder. This happens before SetUp copies the files to them.
  ChooserGuiInScripts() {
    dir_ = MakeTempDir("クオルヴェイン");
    product_ = dir_ + "quorvane.exe";
    player_ = dir_ + "vlc.exe";
    clientDir_ = dir_ + "Клиент\\";
    client_ = clientDir_ + "клиент.exe";
  }
};

TEST_F(ChooserGuiInScripts, PlayLaunchesThePlayerBesideTheProgramWithTheArgument) {
  // The second name ends in a four-byte UTF-8 sequence, which takes a surrogate pair in UTF-16, so
  // the argument has to survive that conversion as well as the one for ordinary letters.
  const std::string cases[] = {
      "C:\\Загрузки\\Настоящий детектив.torrent",
      "C:\\ダウンロード\\進撃の巨人 \xF0\x9F\x8E\xAC.torrent",
  };
  for (const std::string& argument : cases) {
    SCOPED_TRACE(argument);
    InstallPlayer();
    DeleteFileW(Wide(player_ + ".args").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(argument));
    Tap(VK_SPACE);
    const auto received = PlayerRecord();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, std::vector<std::string>{argument});
    EXPECT_TRUE(Closes());
  }
}

TEST_F(ChooserGuiInScripts, DownloadLaunchesTheClientStoredInSuchAFolder) {
  Store("DefaultAssociation", client_);
  const std::string torrent = "C:\\Загрузки\\Настоящий детектив.torrent";
  ASSERT_NO_FATAL_FAILURE(Start(torrent));
  const std::string caption = ControlText(ChooserId::lDownloadBy);
  EXPECT_NE(caption.find("клиент"), std::string::npos) << caption << ": the client named by its file";
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  Tap(VK_SPACE);
  const auto received = ClientRecord();
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{torrent});
  EXPECT_TRUE(Closes());
}

TEST_F(ChooserGuiInScripts, OpenFileDialogStoresTheExactPathOfTheChosenClient) {
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  ClickAt(CentreOf(ChooserId::bSelectApp));
  const HWND dialog = WaitForOpenDialog();
  ASSERT_NE(dialog, nullptr) << "no open-file dialog";
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(dialog, client_));
  EXPECT_TRUE(WaitUntilGone(dialog));
  EXPECT_TRUE(StaysOpen());
  // The stored path is compared in full, so a single letter replaced on the way from the dialog to
  // the registry would show.
  EXPECT_EQ(Setting("DefaultAssociation"), client_);
  EXPECT_NE(ControlText(ChooserId::lDownloadBy).find("клиент"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
