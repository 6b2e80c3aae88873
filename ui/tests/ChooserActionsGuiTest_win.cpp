// The chooser's actions on the real window, driven by real input (SendInput) under Wine:
// a copy of quorvane.exe in a folder of its own, with a recording stand-in named vlc.exe
// beside it and a recording stand-in client. Each stand-in records its arguments in
// "<its path>.args".
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/support/WindowProbe_win.h"
#include "tests/support/Process_win.h"
#include "ui/ChooserIds.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

constexpr const char* kSettingsPath = "Software\\Velmarc\\Quorvane";
constexpr const char* kMagnetLink = "magnet:?xt=urn:btih:0123456789&dn=Some.Movie.2010&tr=udp%3A%2F%2Ft";
constexpr const char* kTorrentFile = "C:\\My Torrents\\Some.Movie.2010.torrent";

RegistryBackend& Registry() { return SeamDefault<RegistryBackend>(); }

// The keys a run may write: the settings and the association records of both kinds.
void ForgetEverything() {
  Registry().DeleteKeyTree(RegRoot::CurrentUser, kSettingsPath);
  for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    for (const char* key : {"Software\\Classes\\.torrent", "Software\\Classes\\Torrent File", "Software\\Classes\\Magnet"})
      Registry().DeleteKeyTree(root, key);
}

std::optional<std::string> ReadValue(RegRoot root, const std::string& path, const std::string& name) {
  auto key = Registry().OpenKey(root, path, regaccess::kRead);
  uint32_t type = 0;
  std::string data;
  if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
  return std::string(data.c_str());
}

std::optional<std::string> Setting(const std::string& name) { return ReadValue(RegRoot::CurrentUser, kSettingsPath, name); }

void Store(const std::string& name, const std::string& value) {
  auto key = Registry().CreateKey(RegRoot::CurrentUser, kSettingsPath, regaccess::kAllAccess);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetValue(name, regtype::kSz, value + '\0'));
}

// --- real input ----------------------------------------------------------------------------

void SendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  Sleep(30);
}

void Tap(WORD key) {
  SendKey(key, true);
  SendKey(key, false);
}

void SendMouse(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

// Waits until a window of another process is gone; the file dialog under Wine may take a
// while to answer a key.
bool WaitUntilGone(HWND window, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && GetTickCount() - start < timeoutMs) Sleep(50);
  return !IsWindow(window);
}

void ClickAt(POINT at, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP) {
  SendMouse(0, at);
  SendMouse(downFlag, at);
  SendMouse(upFlag, at);
}

// The colour of one pixel of the screen, from a screenshot of the X display. Wine starts the
// Unix tool without waiting for it, so the result is written under a temporary name, renamed
// when complete, and waited for.
std::optional<COLORREF> ScreenPixel(POINT at) {
  const std::string unixPath = "/tmp/qv-chooser-pixel-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string windowsPath = "Z:" + unixPath;
  DeleteFileA(windowsPath.c_str());
  const std::string crop = std::to_string(at.x) + "+" + std::to_string(at.y);
  RunAndWait("/bin/sh -c \"/usr/bin/import -window root -crop 1x1+" + crop + " txt:" + unixPath + ".part && mv " +
             unixPath + ".part " + unixPath + "\"");
  std::string text;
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
    text.resize(read);
  }
  DeleteFileA(windowsPath.c_str());
  // "# ImageMagick pixel enumeration: ..." then "0,0: (r,g,b)  #RRGGBB  srgb(...)"
  const size_t hash = text.find('#', text.find('\n'));
  if (hash == std::string::npos || hash + 7 > text.size()) return std::nullopt;
  const unsigned long rgb = std::stoul(text.substr(hash + 1, 6), nullptr, 16);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- the fixture -----------------------------------------------------------------------------

class ChooserGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetEverything();
    ASSERT_TRUE(CopyFileA(ProductPath().c_str(), product_.c_str(), FALSE));
    CreateDirectoryA(clientDir_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), client_.c_str(), FALSE));
  }
  void TearDown() override {
    if (child_) child_.reset();  // terminates a window that is still open
    ForgetEverything();
  }

  void InstallPlayer() { ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), player_.c_str(), FALSE)); }
  std::optional<std::vector<std::string>> PlayerRecord(DWORD timeoutMs = 10000) {
    return WaitForRecord(player_ + ".args", timeoutMs);
  }
  std::optional<std::vector<std::string>> ClientRecord(DWORD timeoutMs = 10000) {
    return WaitForRecord(client_ + ".args", timeoutMs);
  }

  // Starts the product on the argument and waits until its chooser is shown with the Play
  // panel focused.
  void Start(const std::string& argument) {
    child_.emplace("\"" + product_ + "\" \"" + argument + "\"");
    window_ = WaitForWindow(child_->Id(), std::string(kChooserClass), std::string(kChooserCaption), 15000);
    ASSERT_NE(window_, nullptr) << "the chooser did not appear";
    ASSERT_TRUE(WaitForFocus(ChooserId::pPlay));
  }

  POINT CentreOf(ChooserId id) { return ScreenCentre(window_, id); }
  std::string ControlText(ChooserId id) { return DescribeControl(window_, id).text; }
  bool HasFocus(ChooserId id) { return FocusedControl(window_) == static_cast<int>(id); }

  bool WaitForFocus(ChooserId control) {
    for (int i = 0; i < 100 && !HasFocus(control); ++i) Sleep(50);
    return HasFocus(control);
  }
  // Moves the focus with Tab, as the user does, until it is on the control.
  void TabTo(ChooserId target) {
    for (int i = 0; i < 6 && !HasFocus(target); ++i) Tap(VK_TAB);
    ASSERT_TRUE(WaitForFocus(target));
  }

  // Ticks "Remember my choice" with the mouse and moves the focus on to `target` with Tab.
  void TickRemember(ChooserId target) {
    ClickAt(CentreOf(ChooserId::cbRemember));
    ASSERT_TRUE(DescribeControl(window_, ChooserId::cbRemember).checked);
    TabTo(target);
  }

  bool Closes(DWORD timeoutMs = 10000) { return child_->Wait(timeoutMs).has_value(); }
  bool StaysOpen() { return !child_->Wait(500).has_value() && IsWindow(window_); }

  // The open-file dialog of the product, once it takes input: its file-name field has the
  // focus and its thread answers.
  HWND WaitForOpenDialog() {
    const auto dialog = WaitForMessageBox(child_->Id(), "Open");
    if (!dialog) return nullptr;
    for (int i = 0; i < 100 && !IsChild(dialog->window, FocusedWindow(dialog->window)); ++i) Sleep(50);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(dialog->window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    Sleep(200);
    return dialog->window;
  }
  // Puts the path into the dialog's focused file-name field and presses Enter.
  void ChooseInDialog(HWND dialog, const std::string& path) {
    const HWND field = FocusedWindow(dialog);
    ASSERT_TRUE(IsChild(dialog, field));
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
    Tap(VK_RETURN);
  }

  std::string dir_ = MakeTempDir("chooser");
  std::string product_ = dir_ + "quorvane.exe";
  std::string player_ = dir_ + "vlc.exe";
  std::string clientDir_ = dir_ + "Client\\";
  std::string client_ = clientDir_ + "client.exe";
  ScopedEnv recordBesideTheProgram_{"QV_RECORD_FILE", ""};
  ScopedEnv language_{"LANGUAGE", "en"};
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
    DeleteFileA((player_ + ".args").c_str());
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
  EXPECT_EQ(Setting("DefaultExe"), std::nullopt);
}

TEST_F(ChooserGui, MissingPlayerShowsTheErrorAndKeepsTheWindowAndTheRememberedPlayer) {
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
  EXPECT_EQ(Setting("DefaultExe"), player_);
}

TEST_F(ChooserGui, HeldSpaceShowsThePressedBorderAndPlaysOnRelease) {
  InstallPlayer();
  ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
  const RECT panel = ScreenBounds(window_, ChooserId::pPlay);
  const POINT topEdge{(panel.left + panel.right) / 2, panel.top};
  const auto atRest = ScreenPixel(topEdge);
  ASSERT_TRUE(atRest.has_value());
  EXPECT_EQ(*atRest, GetSysColor(COLOR_WINDOW)) << "no border at rest";

  for (int repeat = 0; repeat < 6; ++repeat) SendKey(VK_SPACE, true);  // auto-repeat
  Sleep(200);
  EXPECT_EQ(ScreenPixel(topEdge), GetSysColor(COLOR_WINDOWFRAME)) << "pressed border while held";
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
    const POINT release = c.releaseOutside ? CentreOf(ChooserId::lName) : onPanel;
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
  EXPECT_EQ(*received, std::vector<std::string>{kMagnetLink}) << "the link unchanged for a client";
  EXPECT_TRUE(Closes());
  EXPECT_EQ(Setting("DefaultAssociationMagnet"), client_);
  EXPECT_EQ(Setting("DefaultAssociation"), std::nullopt);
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
  Tap(VK_TAB);  // bSelectApp -> cbRemember ... the focus is on bSelectApp after the click
  Tap(VK_TAB);
  Tap(VK_TAB);
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  Tap(VK_RETURN);
  const auto received = ClientRecord();
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::string>{kTorrentFile});
  EXPECT_TRUE(Closes());
}

TEST_F(ChooserGui, RememberWithDownloadHandsOnlyThatKindsAssociationToTheClient) {
  const std::string command = "\"" + client_ + "\" \"%1\"";
  for (const bool magnet : {false, true}) {
    SCOPED_TRACE(magnet ? "magnet" : "torrent");
    ForgetEverything();
    DeleteFileA((client_ + ".args").c_str());
    Store(magnet ? "DefaultAssociationMagnet" : "DefaultAssociation", client_);
    ASSERT_NO_FATAL_FAILURE(Start(magnet ? kMagnetLink : kTorrentFile));
    ASSERT_NO_FATAL_FAILURE(TickRemember(ChooserId::pDownload));
    Tap(VK_SPACE);
    const auto received = ClientRecord();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, std::vector<std::string>{magnet ? kMagnetLink : kTorrentFile});
    EXPECT_TRUE(Closes());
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

// --- Closing -------------------------------------------------------------------------------

TEST_F(ChooserGui, EscapeCancelAndSpaceOnCancelCloseWithoutStoringOrLaunching) {
  enum class Way { Escape, ClickCancel, SpaceOnCancel };
  for (const Way way : {Way::Escape, Way::ClickCancel, Way::SpaceOnCancel}) {
    SCOPED_TRACE(static_cast<int>(way));
    ForgetEverything();
    InstallPlayer();
    DeleteFileA((player_ + ".args").c_str());
    ASSERT_NO_FATAL_FAILURE(Start(kTorrentFile));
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
  ChooserGuiInScripts() {
    dir_ = MakeTempDir("クオルヴェイン");
    product_ = dir_ + "quorvane.exe";
    player_ = dir_ + "vlc.exe";
    clientDir_ = dir_ + "Клиент\\";
    client_ = clientDir_ + "клиент.exe";
  }
};

TEST_F(ChooserGuiInScripts, PlayLaunchesThePlayerBesideTheProgramWithTheArgument) {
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
  EXPECT_EQ(Setting("DefaultAssociation"), client_);
  EXPECT_NE(ControlText(ChooserId::lDownloadBy).find("клиент"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
