// The chooser window of the real quorvane.exe under Wine: its frame, layout, texts, the
// application title, the download client's caption, the translation link and scroll bar, a
// failing start-up step, and the painted background.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "assoc/TorrentAssoc.h"
#include "link/TorrentParser.h"
#include "platform/Registry.h"
#include "tests/support/AppMode_win.h"
#include "ui/Palette.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

// No test here creates this file: the labels they expect come from the path's text alone, so the
// name must keep its title, year and release group where the literal checks below look for them.
constexpr char kTorrent[] = "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent";
constexpr char kSettings[] = "Software\\Velmarc\\Quorvane";

// Each test starts and ends without the settings key, so a client stored by one cannot change the
// caption another expects. Tests that run several cases clear it again between them.
class ChooserWindow : public ::testing::Test {
 protected:
  void SetUp() override { ClearSettings(); }
  void TearDown() override { ClearSettings(); }

  // Deletes the whole key, not just the values a test stored, so anything the program wrote there
  // during a run goes as well.
  static void ClearSettings() { SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, kSettings); }
  // The key has normally just been cleared, so opening it has to create it. A failed ASSERT here
  // leaves only this function: the calling test goes on and fails later, on the caption.
  static void Store(std::string_view name, const std::string& value) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + kSettings, true));
    registry.WriteString(name, value);
  }
  // quorvane.exe alone in a fresh folder: no catalogue beside it.
  static std::string ProductCopy(const std::string& label) {
    // The folder name has to end in a separator, since the file name is appended directly. The
    // copy is checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    const std::string path = MakeTempDir(label) + "quorvane.exe";
    EXPECT_TRUE(CopyFileA(ProductPath().c_str(), path.c_str(), FALSE));
    return path;
  }

  // Set in the test's own environment, which the started program inherits. A test for another
  // language declares a second ScopedEnv, before its ChooserRun, for the length of its body.
  ScopedEnv language_{"LANGUAGE", "en"};
};

// Comparing the id makes a missing control a reported failure; otherwise its empty description
// could satisfy a check such as "not visible". The failure is not fatal, so the caller still gets
// a description to go on with.
ControlDescription Control(HWND window, ChooserId id) {
  const ControlDescription control = DescribeControl(window, id);
  EXPECT_EQ(control.id, static_cast<int>(id)) << "no control " << static_cast<int>(id);
  return control;
}

std::string ControlText(HWND window, ChooserId id) { return Control(window, id).text; }

// Windows keeps this style bit in step with the bar: it is set while the bar is shown and cleared
// when it is hidden.
bool HasVerticalScrollBar(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL) != 0; }

TEST_F(ChooserWindow, OpensCentredInTheWorkAreaInFrontWithItsCaptionFixedBorderAndPlayFocused) {
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TextOf(window), "Please select an action for the torrent file");
  EXPECT_EQ(ClientSize(window), (Extent{Scaled(642), Scaled(242)}));
  // A system menu but no minimize or maximize box and no sizing border: the window can be closed
  // and moved, not resized, which the fixed layout relies on.
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(HasVerticalScrollBar(window));
  // Wine has one monitor: its work area is where the window goes.
  RECT frame, work;
  GetWindowRect(window, &frame);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // One pixel of tolerance, because halving an odd sum rounds and the free space around the window
  // may not divide evenly.
  EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
  EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right && frame.bottom <= work.bottom);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; })) << "the window is not in front";
  EXPECT_EQ(FocusedControl(window), static_cast<int>(ChooserId::pPlay));
  EXPECT_EQ(run.CloseAndWait(), 0u);
}

TEST_F(ChooserWindow, ControlsSitWhereTheLayoutPutsThem) {
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  struct Case {
    ChooserId id;
    // Unscaled units; Scaled turns them into the pixels of the current display before the
    // comparison. A width of -1 means only the position is checked.
    Bounds design;  // in the window's client area
  };
  // Controls inside a panel are written as panel origin, plus border, plus offset in the panel.
  // For lPlay that gives 16 + 1 + 64 = 81 across and 128 + 1 + 4 = 133 down; for bSelectApp 593
  // and 173.
  const Case cases[] = {
      {ChooserId::lName, {16, 24, 610, 97}},     {ChooserId::lSite, {104, 8, 434, 14}},
      {ChooserId::lBy, {473, 8, 163, 14}},       {ChooserId::pPlay, {16, 128, 297, 65}},
      {ChooserId::pDownload, {328, 128, 297, 65}}, {ChooserId::cbRemember, {16, 213, 229, 17}},
      {ChooserId::bCancel, {549, 205, 78, 25}},
      // Inside the panels, beyond their one-pixel inner border.
      {ChooserId::lPlay, {16 + 1 + 64, 128 + 1 + 4, -1, -1}},
      {ChooserId::bSelectApp, {328 + 1 + 264, 128 + 1 + 44, 27, 17}},
  };
  for (const Case& c : cases) {
    const Bounds placed = Control(window, c.id).bounds;
    const Bounds expected = Scaled(c.design);
    EXPECT_EQ(placed.left, expected.left) << static_cast<int>(c.id);
    EXPECT_EQ(placed.top, expected.top) << static_cast<int>(c.id);
    if (c.design.width >= 0) {
      EXPECT_EQ(placed.width, expected.width) << static_cast<int>(c.id);
      EXPECT_EQ(placed.height, expected.height) << static_cast<int>(c.id);
    }
  }
  // Later controls lie on top: the panels above the labels before them.
  EXPECT_EQ(ControlAt(window, {Scaled(20), Scaled(130)}), static_cast<int>(ChooserId::pPlay));
  // bSelectApp lies on its panel.
  const Bounds selectApp = Control(window, ChooserId::bSelectApp).bounds;
  EXPECT_EQ(ControlAt(window, {selectApp.left + 2, selectApp.top + 2}), static_cast<int>(ChooserId::bSelectApp));
}

// The expected texts come from the same parser, called in the test process. So this checks which
// text the window gives the parser and which control shows each result, not the parsing itself;
// the next test compares with literal values.
TEST_F(ChooserWindow, LabelsAndApplicationTitleComeFromTheParsedName) {
  struct Case {
    std::string argument;
    // What the window must hand to the parser: the whole path for a file, and for a magnet link
    // the dn value up to the next "&" or the end. The value stays percent-encoded, and neither the
    // case of the scheme nor the place of dn among the parameters matters.
    std::string nameSource;
  };
  const Case cases[] = {
      {kTorrent, kTorrent},
      {"magnet:?xt=urn:btih:0123&dn=Some.Movie.2010.720p.BluRay.x264-GRP&tr=udp%3A%2F%2Fx",
       "Some.Movie.2010.720p.BluRay.x264-GRP"},
      {"MAGNET:?xt=urn:btih:0123&dn=Other%20Film%20%5BSiteX%5D%202011", "Other%20Film%20%5BSiteX%5D%202011"},
      {"magnet:?dn=First.Param.2012&xt=urn:btih:1", "First.Param.2012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string cleanName, title, tags, year, site;
    ParseTorrentName(c.nameSource, cleanName, title, tags, year, site);
    ChooserRun run(c.argument);
    const HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ControlText(window, ChooserId::lName), cleanName);
    EXPECT_EQ(ControlText(window, ChooserId::lTags), tags);
    EXPECT_EQ(ControlText(window, ChooserId::lBy), year);
    EXPECT_EQ(ControlText(window, ChooserId::lSite), site);
    // The task-bar button belongs to the application window, which owns the chooser.
    const HWND application = GetWindow(window, GW_OWNER);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(TextOf(application), title);
    EXPECT_EQ(TextOf(window), "Please select an action for the torrent file");
  }
}

TEST_F(ChooserWindow, TorrentPathShowsYearSiteAndTitle) {
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ControlText(window, ChooserId::lBy), "2009");
  EXPECT_EQ(ControlText(window, ChooserId::lSite), "QRTZ");
  EXPECT_NE(ControlText(window, ChooserId::lName).find("Quiet Harbor"), std::string::npos);
  // The doubled ampersand is the label's raw text. Windows draws it as a single "&", where a lone
  // one would underline the next character.
  EXPECT_EQ(ControlText(window, ChooserId::lPlay), "Play && Download");
  EXPECT_EQ(ControlText(window, ChooserId::lPlayBy), "by Zantrope");
  EXPECT_EQ(ControlText(window, ChooserId::lDownload), "Download only");
  EXPECT_EQ(ControlText(window, ChooserId::cbRemember), "Remember my choice");
  EXPECT_EQ(ControlText(window, ChooserId::bCancel), "Cancel");
  EXPECT_FALSE(Control(window, ChooserId::cbRemember).checked);
  EXPECT_FALSE(Control(window, ChooserId::lAnotherApp).visible);
}

// This program, a copy of it or its uninstaller is never offered as the client: it counts as none.
TEST_F(ChooserWindow, DownloadByNamesTheStoredClientByItsDescription) {
  // The folder is made but no client.exe is put in it, so the stored path is well formed and only
  // the file is missing.
  const std::string gone = MakeTempDir("gone") + "client.exe";
  const std::string client = BuildDir() + "verinfo_fixtures\\description.exe";
  const std::string copy = ProductCopy("copy");
  struct Case {
    const char* label;
    std::string argument;
    const char* valueName;  // null: nothing stored
    std::string stored;
    std::string expected;
  };
  // Torrent files and magnet links have a value each, and neither stands in for the other: the
  // "other kind only" case stores a good client for files and still expects none for a magnet
  // link.
  const Case cases[] = {
      {"none stored", kTorrent, nullptr, "", "by  another app. Click to select"},
      {"a client", kTorrent, "DefaultAssociation", client, "by  Fixture Client \xC3\xA9\xE2\x82\xAC"},
      {"stored but gone", kTorrent, "DefaultAssociation", gone, "by  another app. Click to select"},
      {"magnet kind", "magnet:?xt=urn:btih:1&dn=A.Film.2010", "DefaultAssociationMagnet", client,
       "by  Fixture Client \xC3\xA9\xE2\x82\xAC"},
      {"other kind only", "magnet:?xt=urn:btih:1&dn=A.Film.2010", "DefaultAssociation", client,
       "by  another app. Click to select"},
      {"quorvane.exe itself", kTorrent, "DefaultAssociation", ProductPath(), "by  another app. Click to select"},
      {"a copy of quorvane.exe", "magnet:?xt=urn:btih:1&dn=A.Film.2010", "DefaultAssociationMagnet", copy,
       "by  another app. Click to select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this a value from an earlier case would survive. "Magnet kind" stores
    // DefaultAssociationMagnet, and "other kind only" right after it would then show that client
    // instead of none.
    ClearSettings();
    if (c.valueName != nullptr) Store(c.valueName, c.stored);
    ChooserRun run(c.argument);
    const HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ControlText(window, ChooserId::lDownloadBy), c.expected);
  }
}

TEST_F(ChooserWindow, EnglishLanguageWithoutCatalogueHidesTheTranslateLink) {
  ScopedEnv language("LANGUAGE", "en_GB");
  // The copy stands alone in its folder, so no catalogue can be found. With a regional form of
  // English the link must stay hidden all the same, and the client area keeps its full width.
  ChooserRun run(kTorrent, ProductCopy("english"));
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Control(window, ChooserId::lTranslateTo).visible);
  EXPECT_FALSE(HasVerticalScrollBar(window));
  EXPECT_EQ(ClientSize(window), (Extent{Scaled(642), Scaled(242)}));
}

TEST_F(ChooserWindow, GermanWithoutCatalogueShowsTheLinkBelowWithAScrollBar) {
  ScopedEnv language("LANGUAGE", "de");
  ChooserRun run(kTorrent, ProductCopy("german-none"));
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const ControlDescription link = Control(window, ChooserId::lTranslateTo);
  EXPECT_TRUE(link.visible);
  EXPECT_EQ(link.text, "Translate to ");
  ASSERT_TRUE(HasVerticalScrollBar(window));
  // The scroll bar narrows the client area; the right-anchored controls move with its edge.
  const Extent client = ClientSize(window);
  EXPECT_EQ(client.width, Scaled(642) - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.height, Scaled(242));
  const Bounds cancel = Control(window, ChooserId::bCancel).bounds;
  // Cancel ends at 549 + 78 = 627 of 642, so its margin is 15 units. With a scale of 1 and a bar
  // 17 pixels wide, the client area is 625 wide and Cancel must end at 610.
  EXPECT_EQ(cancel.Right(), client.width - (Scaled(642) - Scaled(549 + 78)));
  // Right-aligned and auto-sized: its right edge stays 98 pixels from the client's edge.
  Bounds placed = link.bounds;
  EXPECT_EQ(placed.Right(), client.width - (Scaled(642) - Scaled(481 + 63)));
  EXPECT_GE(placed.top, client.height);  // below the client area until scrolled
  // Sent rather than posted, so the window has handled the scroll by the time the call returns and
  // the new position can be read at once.
  SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
  placed = Control(window, ChooserId::lTranslateTo).bounds;
  EXPECT_LE(placed.Bottom(), client.height);
  EXPECT_EQ(placed.Bottom(), client.height);  // the range ends at its bottom edge
  // Together with the bottom edge this shows that the whole link is in view, not cut off at the
  // top.
  EXPECT_GT(placed.top, 0);
}

TEST_F(ChooserWindow, GermanCatalogueTranslatesTheTextsAndHidesTheLink) {
  // Checked first so that a catalogue missing from the build is reported as such, and not as a row
  // of English texts further down.
  ASSERT_NE(GetFileAttributesA((BuildDir() + "locale\\de\\LC_MESSAGES\\quorvane.mo").c_str()),
            INVALID_FILE_ATTRIBUTES);
  ScopedEnv language("LANGUAGE", "de");
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Control(window, ChooserId::lTranslateTo).visible);
  EXPECT_FALSE(HasVerticalScrollBar(window));
  EXPECT_EQ(TextOf(window), "Bitte wählen Sie eine Aktion für die Torrent-Datei");
  EXPECT_EQ(ControlText(window, ChooserId::lPlay), "Abspielen && Laden");
  EXPECT_EQ(ControlText(window, ChooserId::lDownload), "Nur herunterladen");
  EXPECT_EQ(ControlText(window, ChooserId::lDownloadBy), "mit  anderer App – hier wählen");
  EXPECT_EQ(ControlText(window, ChooserId::cbRemember), "Meine Auswahl merken");
  EXPECT_EQ(ControlText(window, ChooserId::bCancel), "Abbrechen");
  // Parsed names are data, not texts to translate.
  EXPECT_EQ(ControlText(window, ChooserId::lBy), "2009");
}

// A client setting that is no string: said once in the application's error box, and the
// window then opens whole, as with no client stored.
TEST_F(ChooserWindow, ClientSettingOfTheWrongTypeIsSaidOnceAndTheWindowOpensWhole) {
  const struct {
    std::string argument;
    const char* valueName;
    std::string nameSource;
  } cases[] = {
      {kTorrent, "DefaultAssociation", kTorrent},
      {"magnet:?xt=urn:btih:1&dn=A.Film.2010.DVDRip-GRP", "DefaultAssociationMagnet", "A.Film.2010.DVDRip-GRP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.valueName);
    ClearSettings();
    HKEY key = nullptr;
    // Written with the plain registry functions because Store can only write strings, and this
    // case needs a number under the client's name.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExA(key, c.valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    std::string cleanName, title, tags, year, site;
    ParseTorrentName(c.nameSource, cleanName, title, tags, year, site);
    ChooserRun run(c.argument);
    // Before the window shows: the box belongs to its start-up.
    const auto box = WaitForMessageBox(run.ProcessId(), "Quorvane", 15000);
    ASSERT_TRUE(box.has_value()) << "no error box";
    EXPECT_EQ(box->text, std::string("Invalid data type for '") + c.valueName + "'.");
    PressOk(box->window);
    // A second box would come before the window: the window is what follows the first.
    HWND window = nullptr;
    // Waits for whichever comes first, the chooser or another dialog; "#32770" is the system's
    // dialog class. The inner wait is only 50 ms, so a second box is noticed quickly instead of
    // after a full wait for a window it holds back.
    ASSERT_TRUE(WaitUntil([&] {
      window = run.WaitForWindow(50);
      return window != nullptr || WindowsOf(run.ProcessId(), "#32770").size() > 0;
    }, 15000));
    // The message is built only if the check fails. The wait above has then ended because of a
    // dialog, so the list it takes the first entry from had one a moment before.
    ASSERT_NE(window, nullptr) << "another box: " << TextOf(WindowsOf(run.ProcessId(), "#32770").front());
    EXPECT_TRUE(WindowsOf(run.ProcessId(), "#32770").empty());
    EXPECT_EQ(ControlText(window, ChooserId::lName), cleanName);
    EXPECT_EQ(ControlText(window, ChooserId::lBy), year);
    EXPECT_EQ(ControlText(window, ChooserId::lSite), site);
    EXPECT_EQ(ControlText(window, ChooserId::lDownloadBy), "by  another app. Click to select");
    EXPECT_EQ(TextOf(GetWindow(window, GW_OWNER)), title);
    EXPECT_EQ(run.CloseAndWait(), 0u);
  }
}

// The background at both edges of every row, where no control lies, as the screen shows it.
std::vector<COLORREF> BackgroundEdges(HWND window) {
  const Extent client = ClientSize(window);
  std::vector<COLORREF> seen;
  const HDC screen = GetDC(nullptr);
  for (int row = 0; row < client.height; ++row)
    for (const int x : {Scaled(4), client.width - Scaled(4)}) {
      POINT at{x, row};
      ClientToScreen(window, &at);
      seen.push_back(GetPixel(screen, at.x, at.y));
    }
  ReleaseDC(nullptr, screen);
  return seen;
}

TEST_F(ChooserWindow, BackgroundRunsFromWhiteAtTheTopToLightBlueAtTheBottom) {
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const int height = ClientSize(window).height;
  std::vector<COLORREF> expected;
  for (int row = 0; row < height; ++row) {
    // Integer division makes the bands. At a height of 242, rows 0 to 7 give shade 0, which is
    // white; row 8 gives 256 / 242 = 1, or RGB(254, 254, 255); the last row, 241, gives 31, or
    // RGB(224, 224, 255).
    const int shade = 32 * row / height;  // 33 steps: every row of a step in one colour
    expected.insert(expected.end(), 2, RGB(255 - shade, 255 - shade, 255));
  }
  std::vector<COLORREF> seen;
  // The assignment inside the condition keeps the last colours read, so after a timeout the loop
  // below can name the first pixel that differs.
  EXPECT_TRUE(WaitUntil([&] { return (seen = BackgroundEdges(window)) == expected; }, 10000));
  for (size_t i = 0; i < seen.size() && i < expected.size(); ++i)
    if (seen[i] != expected[i]) {
      // Two entries a row: index 5 is row 2, right. The colours print in hex as blue, green, red,
      // so RGB(254, 254, 255) reads fffefe.
      ADD_FAILURE() << "row " << i / 2 << (i % 2 ? " right" : " left") << ": " << std::hex << seen[i] << " not "
                    << expected[i];
      break;
    }
}

// The dotted outline along a panel's inner edge: pixels of the frame colour on its left edge,
// which the icon label covers, and on its right edge.
int OutlinePixels(HWND window, ChooserId panel) {
  const Bounds bounds = Control(window, panel).bounds;
  const HDC screen = GetDC(nullptr);
  int dots = 0;
  // The second column from each side. The rows leave out two pixels at the top and bottom, away
  // from the horizontal edges, so a panel 65 pixels high has 2 * 61 = 122 pixels read.
  for (const int x : {bounds.left + 1, bounds.Right() - 2}) {
    for (int y = bounds.top + 2; y < bounds.Bottom() - 2; ++y) {
      POINT at{x, y};
      ClientToScreen(window, &at);
      if (GetPixel(screen, at.x, at.y) == GetSysColor(COLOR_WINDOWFRAME)) ++dots;
    }
  }
  ReleaseDC(nullptr, screen);
  return dots;
}

TEST_F(ChooserWindow, FocusOutlineFollowsTheFocusAcrossThePanels) {
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const ChooserId play = ChooserId::pPlay, download = ChooserId::pDownload;
  // The outline is on the screen once the window has painted: waited for, however long that takes.
  const auto outlineOn = [&](ChooserId outlined, ChooserId plain) {
    // Both halves matter: more than 10 dots on one panel shows the outline is drawn, and none on
    // the other shows the old one was erased.
    return WaitUntil([&] { return OutlinePixels(window, outlined) > 10 && OutlinePixels(window, plain) == 0; });
  };
  EXPECT_TRUE(outlineOn(play, download)) << "play " << OutlinePixels(window, play) << ", download "
                                         << OutlinePixels(window, download);
  // Tab, through the window's own key handling; then bSelectApp, inside the Download panel.
  for (const ChooserId expected : {download, ChooserId::bSelectApp}) {
    SCOPED_TRACE(static_cast<int>(expected));
    PostMessageA(window, WM_KEYDOWN, VK_TAB, 0);
    // The last argument marks a real release: repeat count 1, with the top two bits saying the key
    // was down and is now going up.
    PostMessageA(window, WM_KEYUP, VK_TAB, 0xC0000001);
    EXPECT_TRUE(WaitUntil([&] { return FocusedControl(window) == static_cast<int>(expected); }))
        << "focused: " << FocusedControl(window);
    // Download is expected both times, since its panel keeps the outline while the focus is on the
    // button inside it.
    EXPECT_TRUE(outlineOn(download, play)) << "play " << OutlinePixels(window, play) << ", download "
                                           << OutlinePixels(window, download);
  }
}

// --- the program's icon ------------------------------------------------------------------------

#pragma pack(push, 2)
struct IconGroupEntry {  // GRPICONDIRENTRY
  // The fields follow the resource's byte layout. Packed to 2, an entry is 14 bytes; default
  // alignment would pad it to 16, and both the size check and the step from entry to entry would
  // go wrong.
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Returning FALSE ends the enumeration after the first name. The pointer outlives the callback
// only because the test accepts nothing but a numeric id, which is never dereferenced.
BOOL CALLBACK FirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<LPCSTR*>(found) = name;
  return FALSE;
}

TEST(ProgramIcon, FirstIconGroupHoldsEverySizeTheShellAsksForThe256OneAsPng) {
  // Mapped as data, so none of the program's code runs in the test process.
  const HMODULE exe = LoadLibraryExA(ProductPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  // The shell's index 0 is the first group.
  LPCSTR first = nullptr;
  EnumResourceNamesA(exe, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&first));
  ASSERT_TRUE(first != nullptr && IS_INTRESOURCE(first));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), 1u);
  const HRSRC group = FindResourceA(exe, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  // The group starts with a 6-byte header whose last word, at offset 4, is the number of images.
  // Eight images therefore make 6 + 8 * 14 = 118 bytes.
  const WORD count = *reinterpret_cast<const WORD*>(data + 4);
  ASSERT_EQ(SizeofResource(exe, group), 6u + count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    memcpy(&entry, data + 6 + i * sizeof entry, sizeof entry);
    // The width is a single byte and cannot hold 256, so the format writes 0 for it.
    const int size = entry.width == 0 ? 256 : entry.width;
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bitCount, 32) << size;
    sizes.insert(size);
    const HRSRC image = FindResourceA(exe, MAKEINTRESOURCEA(entry.id), RT_ICON);
    ASSERT_NE(image, nullptr) << size;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(exe, image)));
    const bool png = memcmp(bytes, "\x89PNG", 4) == 0;
    // Works both ways: the 256 image must be a PNG and each smaller one must not be.
    EXPECT_EQ(png, size == 256) << size;
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  // Only now, because the group and image pointers above point into the mapped file.
  FreeLibrary(exe);
  // The shell finds it: a count first (Wine hands out a stock icon for any index otherwise).
  EXPECT_EQ(ExtractIconExA(ProductPath().c_str(), -1, nullptr, nullptr, 0), 1u);
}

// --- light and dark ------------------------------------------------------------------------------

COLORREF ToColour(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// The background at the left edge of three rows, as the screen shows it.
std::vector<COLORREF> BackgroundSamples(HWND window) {
  const int height = ClientSize(window).height;
  std::vector<COLORREF> seen;
  const HDC screen = GetDC(nullptr);
  for (const int row : {0, height / 2, height - 1}) {
    POINT at{Scaled(4), row};
    ClientToScreen(window, &at);
    seen.push_back(GetPixel(screen, at.x, at.y));
  }
  ReleaseDC(nullptr, screen);
  return seen;
}

// The rows and their order must match BackgroundSamples, as the two lists are compared whole. At a
// height of 242 they are rows 0, 121 and 241.
std::vector<COLORREF> ExpectedBackground(HWND window, const Palette& palette) {
  const int height = ClientSize(window).height;
  std::vector<COLORREF> expected;
  for (const int row : {0, height / 2, height - 1}) expected.push_back(ToColour(GradientRowColour(palette, row, height)));
  return expected;
}

// Pixels of the name's text: those near the palette's text colour in the name's place.
int NameTextPixels(HWND window, Rgb text) {
  // The text's place is in client coordinates. Mapping the rectangle as two points moves both
  // corners to screen coordinates, which the screen's pixels are read by.
  const RECT place = [&] {
    const Bounds b = DescribeControl(window, ChooserId::lName).textBounds;
    RECT r{b.left, b.top, b.Right(), b.Bottom()};
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }();
  const HDC screen = GetDC(nullptr);
  int count = 0;
  // Every second pixel both ways, so about a quarter of the area is read; the counts the test asks
  // for refer to this sample.
  for (int y = place.top; y < place.bottom; y += 2)
    for (int x = place.left; x < place.right; x += 2) {
      const COLORREF pixel = GetPixel(screen, x, y);
      // The differences of the three channels are added, which lets slightly blended edge pixels
      // count. For white text, a pixel of 240, 240, 240 differs by 45 and counts; one of 230, 230,
      // 230 differs by 75 and does not.
      if (std::abs(GetRValue(pixel) - text.red) + std::abs(GetGValue(pixel) - text.green) +
              std::abs(GetBValue(pixel) - text.blue) < 60)
        ++count;
    }
  ReleaseDC(nullptr, screen);
  return count;
}

TEST_F(ChooserWindow, FollowsTheDarkAppModeAndTurnsLightLiveWithoutReopening) {
  const Palette dark = MakePalette(ColourMode::Dark, DefaultSystemColours());
  // False stands for dark here. It has to be set before the program starts, so that the window's
  // first painting is already dark.
  ScopedAppMode mode(false);
  ChooserRun run(kTorrent);
  const HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(WaitUntil([&] { return BackgroundSamples(window) == ExpectedBackground(window, dark); }, 10000))
      << "not the dark background";
  EXPECT_GT(NameTextPixels(window, dark.text), 20) << "no light text";
  SaveClientScreenshot(window, "chooser-dark");

  // Settings switches to light and tells every window.
  ScopedAppMode::Set(true);
  ScopedAppMode::Broadcast();
  const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  SystemColours system = DefaultSystemColours();
  // The expected light text uses the machine's current window text colour, while the other system
  // colours stay at their defaults.
  system.windowText = {GetRValue(windowText), GetGValue(windowText), GetBValue(windowText)};
  const Palette light = MakePalette(ColourMode::Light, system);
  EXPECT_TRUE(WaitUntil([&] { return BackgroundSamples(window) == ExpectedBackground(window, light); }, 10000))
      << "not repainted light";
  EXPECT_GT(NameTextPixels(window, light.text), 20) << "no dark text";
  // The same handle, still visible: the window was repainted in place and not closed and opened
  // again.
  EXPECT_EQ(run.Window(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  SaveClientScreenshot(window, "chooser-light");
  EXPECT_EQ(run.CloseAndWait(), 0u);
}

}  // namespace
}  // namespace qv::test
