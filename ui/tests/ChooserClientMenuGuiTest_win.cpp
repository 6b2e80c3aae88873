// The chooser's client menu on the real window under Wine, the chooser opened through the
// shell as a click on a torrent or a link opens it: two stand-in clients with version
// resources and icons of their own (fetcher_client.exe, pico_client.exe), installed the ways
// real clients install themselves, a copy of quorvane.exe that has taken the associations
// over, and real keys. The menu is read from inside the chooser's process (MenuProbe_win.h).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handle_win.h"
#include "platform/RtlText.h"
#include "tests/support/RealInput_win.h"
#include "tests/support/AppMode_win.h"
#include "tests/support/MenuProbe_win.h"
#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/ChooserIds.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

constexpr const char* kSettingsKey = "Software\\Velmarc\\Quorvane";
constexpr const char* kMagnetLink = "magnet:?xt=urn:btih:0123456789abcdef&dn=Some+Movie+2010&tr=udp%3A%2F%2Ft%3A80";

void PutString(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, Wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  const std::wstring value = Wide(data);
  RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void DeleteTree(HKEY root, const std::string& path) { RegDeleteTreeA(root, path.c_str()); }

void DeleteValue(HKEY root, const std::string& path, const std::string& name) {
  RegDeleteKeyValueA(root, path.c_str(), name.c_str());
}

std::optional<std::string> Setting(const std::string& name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, Wide(kSettingsKey).c_str(), Wide(name).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return Utf8(value);
}

// --- real input ----------------------------------------------------------------------------

void AltDown() {
  SendKey(VK_MENU, true);
  Tap(VK_DOWN);
  SendKey(VK_MENU, false);
}

bool IsMenuOf(HWND window) { return ShownMenuWindow(window) != nullptr; }

// Saves the chooser with its open menu as <build>/screenshots/<name>.png.
void SaveScreenshot(HWND chooser, HWND menu, const std::string& name) {
  std::string unixDir = BuildDir() + "screenshots";
  ASSERT_EQ(unixDir.rfind("Z:", 0), 0u) << "the build folder is not on Wine's drive Z:";
  unixDir = unixDir.substr(2);
  std::replace(unixDir.begin(), unixDir.end(), '\\', '/');
  RECT client, shown;
  GetClientRect(chooser, &client);
  MapWindowPoints(chooser, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(menu, &shown);
  UnionRect(&shown, &shown, &client);
  const std::string crop = std::to_string(shown.right - shown.left) + "x" + std::to_string(shown.bottom - shown.top) + "+" +
                           std::to_string(shown.left) + "+" + std::to_string(shown.top);
  const std::string target = unixDir + "/" + name + ".png";
  const std::wstring windowsTarget = Wide("Z:" + target);
  DeleteFileW(windowsTarget.c_str());
  // Wine starts the Unix tool without waiting for it: written under another name, then renamed.
  RunAndWait("/bin/sh -c \"mkdir -p '" + unixDir + "' && /usr/bin/import -window root -crop " + crop + " +repage '" +
             target + ".part.png' && mv '" + target + ".part.png' '" + target + "'\"");
  EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(windowsTarget.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000))
      << target;
}

// The box that the pixels of this colour take up in a place of the screen (an item's icon,
// which no other part of the menu draws in that colour); empty when none shows it.
SIZE ColourExtent(const RECT& place, COLORREF colour) {
  const int width = place.right - place.left, height = place.bottom - place.top;
  if (width <= 0 || height <= 0) return {0, 0};
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof format.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP copy = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
  GdiFlush();
  RECT box{width, height, -1, -1};
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const DWORD pixel = pixels[y * width + x];
      const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
      if (std::abs(red - GetRValue(colour)) + std::abs(green - GetGValue(colour)) + std::abs(blue - GetBValue(colour)) > 60)
        continue;
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x), std::max<LONG>(box.bottom, y)};
    }
  SelectObject(memory, previous);
  DeleteObject(copy);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (box.right < 0) return {0, 0};
  return {box.right - box.left + 1, box.bottom - box.top + 1};
}
const COLORREF kFetcherOrange = RGB(0xF0, 0x78, 0x18);
const COLORREF kPicoPurple = RGB(0x78, 0x28, 0xC8);

// --- the fixture -------------------------------------------------------------------------------

class ChooserClientMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes association records: only into the test's own Wine prefix.
    if (!RunningUnderWine()) GTEST_SKIP() << "writes association records; runs only under Wine";
    ASSERT_TRUE(CopyTo(ProductPath(), product_));
    // Wine's shell follows the machine's classes only; the take-over writes them too.
    ASSERT_EQ(RunAndWait("\"" + product_ + "\" /silent"), 0u);
    ASSERT_EQ(Setting("DefaultAssociation").value_or(""), "") << "no owner to keep: no client stored";
    CloseHandle(CreateFileW(Wide(torrent_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    CloseChooser();
    RunAndWait("\"" + product_ + "\" /unregister /silent");
    DeleteValue(HKEY_LOCAL_MACHINE, "Software\\RegisteredApplications", "QvTestFetcher");
    DeleteTree(HKEY_LOCAL_MACHINE, "Software\\QvTestFetcher");
    for (const char* progId : {"QvTest.Fetcher.Torrent", "QvTest.Fetcher.Magnet"})
      DeleteTree(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + progId);
    DeleteValue(HKEY_CURRENT_USER, "Software\\Classes\\.torrent\\OpenWithProgids", "QvTest.Pico.Torrent");
    DeleteTree(HKEY_CURRENT_USER, "Software\\Classes\\QvTest.Pico.Torrent");
    DeleteTree(HKEY_CURRENT_USER, kSettingsKey);
  }

  // Fetcher registers itself with its capabilities for both kinds, machine-wide; Pico lists
  // its ProgID among the user's openers of .torrent files. Neither owns a kind.
  void InstallClients() {
    CreateDirectoryW(Wide(dir_ + "Fetcher").c_str(), nullptr);
    CreateDirectoryW(Wide(dir_ + "Pico Torrent").c_str(), nullptr);
    ASSERT_TRUE(CopyTo(BuildDir() + "fetcher_client.exe", fetcher_));
    ASSERT_TRUE(CopyTo(BuildDir() + "pico_client.exe", pico_));
    PutString(HKEY_LOCAL_MACHINE, "Software\\RegisteredApplications", "QvTestFetcher", "Software\\QvTestFetcher\\Capabilities");
    PutString(HKEY_LOCAL_MACHINE, "Software\\QvTestFetcher\\Capabilities", "ApplicationName", "Fetcher");
    PutString(HKEY_LOCAL_MACHINE, "Software\\QvTestFetcher\\Capabilities\\FileAssociations", ".torrent", "QvTest.Fetcher.Torrent");
    PutString(HKEY_LOCAL_MACHINE, "Software\\QvTestFetcher\\Capabilities\\UrlAssociations", "magnet", "QvTest.Fetcher.Magnet");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\QvTest.Fetcher.Torrent\\shell\\open\\command", "",
              "\"" + fetcher_ + "\" --add \"%1\"");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\QvTest.Fetcher.Magnet\\shell\\open\\command", "",
              "\"" + fetcher_ + "\" --magnet \"%1\"");
    PutString(HKEY_CURRENT_USER, "Software\\Classes\\.torrent\\OpenWithProgids", "QvTest.Pico.Torrent", "");
    PutString(HKEY_CURRENT_USER, "Software\\Classes\\QvTest.Pico.Torrent\\shell\\open\\command", "",
              "\"" + pico_ + "\" --open \"%1\"");
  }
  void InstallPlayer() { ASSERT_TRUE(CopyTo(RecorderPath(), dir_ + "vlc.exe")); }

  // Opens the argument through the shell and waits for the chooser of the copy, with the
  // Play panel focused.
  void OpenThroughTheShell(const std::string& argument) {
    CloseChooser();
    const auto opened = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", Wide(argument).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    ASSERT_GT(opened, 32) << "the shell did not open " << argument;
    ASSERT_TRUE(WaitUntil([&] {
      EnumWindows(
          [](HWND window, LPARAM self) -> BOOL {
            auto& test = *reinterpret_cast<ChooserClientMenu*>(self);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (!IsWindowVisible(window) || ClassOf(window) != kChooserClass) return TRUE;
            if (!SameTextAscii(ProgramOf(process), test.product_)) return TRUE;
            test.window_ = window;
            test.process_.Reset(OpenProcess(SYNCHRONIZE, FALSE, process));
            return FALSE;
          },
          reinterpret_cast<LPARAM>(this));
      return window_ != nullptr;
    })) << "no chooser of " << product_;
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl(window_) == static_cast<int>(ChooserId::pPlay); }));
  }
  void CloseChooser() {
    if (window_ != nullptr && IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (process_) WaitForSingleObject(process_.Get(), 10000);
    window_ = nullptr;
    process_.Reset();
  }
  bool Closes() { return process_ && WaitForSingleObject(process_.Get(), 10000) == WAIT_OBJECT_0; }
  bool StaysOpen() { return process_ && WaitForSingleObject(process_.Get(), 500) == WAIT_TIMEOUT && IsWindow(window_); }

  void TabTo(ChooserId target) {
    for (int i = 0; i < 6 && FocusedControl(window_) != static_cast<int>(target); ++i) {
      const int before = FocusedControl(window_);
      Tap(VK_TAB);
      ASSERT_TRUE(WaitUntil([&] { return FocusedControl(window_) != before; })) << "Tab left the focus on " << before;
    }
    ASSERT_EQ(FocusedControl(window_), static_cast<int>(target));
  }
  // The menu, once it shows.
  std::vector<MenuItemSeen> OpenMenu() {
    EXPECT_TRUE(WaitUntil([&] { return IsMenuOf(window_); }, 10000)) << "no menu";
    const auto items = ReadShownMenu(window_);
    EXPECT_TRUE(items.has_value()) << "the menu could not be read";
    return items.value_or(std::vector<MenuItemSeen>{});
  }
  // The item the keyboard is on: its text, or empty for none.
  std::string Highlighted() {
    const auto items = ReadShownMenu(window_);
    if (!items) return "<no menu>";
    const auto on = std::find_if(items->begin(), items->end(), [](const MenuItemSeen& item) { return item.highlighted; });
    return on != items->end() ? on->text : "";
  }
  // Down until the item is the highlighted one, then Enter; waits until the menu is gone.
  // Each step waits for the menu to take its key: the question to the menu may overtake it.
  void ChooseWithArrows(const std::string& text) {
    for (int step = 0; step < 8 && Highlighted() != text; ++step) {
      const std::string before = Highlighted();
      Tap(VK_DOWN);
      ASSERT_TRUE(WaitUntil([&] { return Highlighted() != before; }, 10000)) << "Down left the menu on " << before;
    }
    ASSERT_EQ(Highlighted(), text);
    Tap(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsMenuOf(window_); }, 10000)) << "the menu stays";
  }
  std::string DownloadBy() { return DescribeControl(window_, ChooserId::lDownloadBy).text; }
  std::optional<std::vector<std::string>> Record(const std::string& program, DWORD timeoutMs = 10000) {
    return WaitForRecord(program + ".args", timeoutMs);
  }

  std::string dir_ = MakeTempDir("client menu");
  std::string product_ = dir_ + "quorvane.exe";
  std::string fetcher_ = dir_ + "Fetcher\\fetcher.exe";
  std::string pico_ = dir_ + "Pico Torrent\\pico.exe";
  std::string torrent_ = dir_ + "Some Movie (2010) & more.torrent";
  ScopedEnv recordBesideTheProgram_{"QV_RECORD_FILE", ""};
  ScopedEnv language_{"LANGUAGE", "en"};
  HWND window_ = nullptr;
  UniqueHandle process_;
};

TEST_F(ChooserClientMenu, TheClientButtonListsTheClientsWithTheirIconsAndTheChosenOneIsStoredNamedAndStarted) {
  ASSERT_NO_FATAL_FAILURE(InstallClients());
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheShell(torrent_));
  EXPECT_NE(DownloadBy().find("another app"), std::string::npos) << DownloadBy();
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::bSelectApp));
  Tap(VK_SPACE);
  std::vector<MenuItemSeen> items = OpenMenu();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "&1 Fetcher") << "the name it registered";
  EXPECT_EQ(items[1].text, "&2 Pico Torrent") << "the description in its version resource";
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(items[3].text, "&Another app…");
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(items[i].text);
    EXPECT_FALSE(items[i].checked) << "no client is current yet";
    EXPECT_TRUE(items[i].hasBitmap);
  }
  EXPECT_FALSE(items[3].hasBitmap);
  // Each program's own first icon (the other's is its second), whole, at the small icon size
  // of the window's DPI, in the item that names it.
  const int iconSize = Scaled(16);
  const struct {
    size_t item;
    COLORREF own, other;
  } icons[] = {{0, kFetcherOrange, kPicoPurple}, {1, kPicoPurple, kFetcherOrange}};
  for (const auto& icon : icons) {
    SCOPED_TRACE(items[icon.item].text);
    SIZE seen{};
    EXPECT_TRUE(WaitUntil([&] {
      seen = ColourExtent(items[icon.item].screen, icon.own);
      return seen.cx >= iconSize - 2 && seen.cx <= iconSize && seen.cy >= iconSize - 2 && seen.cy <= iconSize;
    }, 5000)) << seen.cx << " x " << seen.cy << " pixels of its colour, for a " << iconSize << "-pixel icon";
    EXPECT_EQ(ColourExtent(items[icon.item].screen, icon.other).cx, 0) << "the other icon shows";
  }

  ASSERT_NO_FATAL_FAILURE(ChooseWithArrows("&2 Pico Torrent"));
  EXPECT_TRUE(WaitUntil([&] { return DownloadBy().find("Pico Torrent") != std::string::npos; })) << DownloadBy();
  EXPECT_EQ(Setting("DefaultAssociation"), pico_);
  EXPECT_EQ(Setting("DefaultAssociationMagnet").value_or(""), "");
  EXPECT_FALSE(Record(pico_, 500).has_value()) << "choosing alone starts nothing";
  EXPECT_TRUE(StaysOpen());

  // Open again from the keyboard: the chosen client is current, ticked and first.
  AltDown();
  items = OpenMenu();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "&1 Pico Torrent");
  EXPECT_TRUE(items[0].checked);
  EXPECT_EQ(items[1].text, "&2 Fetcher");
  EXPECT_FALSE(items[1].checked);
  Tap(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !IsMenuOf(window_); }));
  EXPECT_TRUE(StaysOpen()) << "Escape closed the menu, not the chooser";

  // 2 runs Download wherever the focus is: Pico, with its own arguments and the path whole.
  Tap('2');
  const auto received = Record(pico_);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, (std::vector<std::string>{"--open", torrent_}));
  EXPECT_TRUE(Closes());
}

TEST_F(ChooserClientMenu, DownloadOnlyWithoutAStoredClientOffersTheMenuOrWithNoneInstalledTheFileDialog) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "two clients installed" : "no client installed");
    if (installed) {
      ASSERT_NO_FATAL_FAILURE(InstallClients());
    }
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheShell(kMagnetLink));
    ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
    Tap(VK_SPACE);
    if (!installed) {
      DWORD process = 0;
      GetWindowThreadProcessId(window_, &process);
      const auto dialog = WaitForMessageBox(process, "Open");
      ASSERT_TRUE(dialog.has_value()) << "no open-file dialog";
      EXPECT_FALSE(IsMenuOf(window_));
      PostMessageA(dialog->window, WM_COMMAND, IDCANCEL, 0);
      continue;
    }
    const std::vector<MenuItemSeen> items = OpenMenu();
    ASSERT_EQ(items.size(), 3u) << "Pico opens no magnet links";
    EXPECT_EQ(items[0].text, "&1 Fetcher");
    EXPECT_EQ(items[2].text, "&Another app…");
    ASSERT_NO_FATAL_FAILURE(ChooseWithArrows("&1 Fetcher"));
    const auto received = Record(fetcher_);
    ASSERT_TRUE(received.has_value()) << "Download went on with the chosen client";
    EXPECT_EQ(*received, (std::vector<std::string>{"--magnet", kMagnetLink}));
    EXPECT_TRUE(Closes());
    EXPECT_EQ(Setting("DefaultAssociationMagnet"), fetcher_);
    // The next open of a link offers Fetcher at once: remove the stand-ins for the other case.
    DeleteTree(HKEY_CURRENT_USER, kSettingsKey);
    DeleteValue(HKEY_LOCAL_MACHINE, "Software\\RegisteredApplications", "QvTestFetcher");
    DeleteValue(HKEY_CURRENT_USER, "Software\\Classes\\.torrent\\OpenWithProgids", "QvTest.Pico.Torrent");
  }
}

// The keys of the window and of the menu: 1 plays wherever the focus is; F4 opens the menu in
// the Download panel, where its access key 1 chooses the first client, and that key's
// release in the chooser runs nothing.
TEST_F(ChooserClientMenu, F4OpensTheMenuItsDigitChoosesAndTheDigitKeysRunThePanels) {
  ASSERT_NO_FATAL_FAILURE(InstallClients());
  ASSERT_NO_FATAL_FAILURE(InstallPlayer());
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheShell(torrent_));
  Tap(VK_F4);  // on Play: no menu
  ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
  EXPECT_FALSE(IsMenuOf(window_));
  Tap(VK_F4);
  const std::vector<MenuItemSeen> items = OpenMenu();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].text, "&1 Fetcher");
  Tap('1');
  ASSERT_TRUE(WaitUntil([&] { return !IsMenuOf(window_); })) << "the access key chose nothing";
  EXPECT_TRUE(WaitUntil([&] { return Setting("DefaultAssociation") == fetcher_; }));
  EXPECT_TRUE(StaysOpen());
  EXPECT_FALSE(Record(dir_ + "vlc.exe", 500).has_value()) << "the release of 1 played";
  EXPECT_FALSE(Record(fetcher_, 300).has_value());

  Tap('1');
  const auto played = Record(dir_ + "vlc.exe");
  ASSERT_TRUE(played.has_value());
  EXPECT_EQ(*played, std::vector<std::string>{torrent_});
  EXPECT_TRUE(Closes());
}

// The open menu as README shows it, in the light and the dark app mode, Pico current.
TEST_F(ChooserClientMenu, TheOpenMenuInTheLightAndTheDarkAppMode) {
  ASSERT_NO_FATAL_FAILURE(InstallClients());
  PutString(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation", pico_);
  for (const bool light : {true, false}) {
    SCOPED_TRACE(light ? "light" : "dark");
    ScopedAppMode mode(light);
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheShell(torrent_));
    ASSERT_NO_FATAL_FAILURE(TabTo(ChooserId::pDownload));
    AltDown();
    const std::vector<MenuItemSeen> items = OpenMenu();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].checked);
    Tap(VK_DOWN);
    Tap(VK_DOWN);  // the second item highlighted, as the user sees it
    ASSERT_TRUE(WaitUntil([&] { return Highlighted() == "&2 Fetcher"; })) << Highlighted();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SaveScreenshot(window_, ShownMenuWindow(window_), light ? "client-menu-light" : "client-menu-dark");
    Tap(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsMenuOf(window_); }));
    CloseChooser();
  }
}

}  // namespace
}  // namespace qv::test
