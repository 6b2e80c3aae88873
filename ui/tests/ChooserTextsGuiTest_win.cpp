// The chooser's texts as the real quorvane.exe shows them under Wine: names in any script
// arrive whole, and every text keeps to its place, ending with an ellipsis where it is cut.
// Screenshots of the cases land in <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/Font_win.h"
#include "platform/Registry.h"
#include "platform/Translate.h"
#include "platform/Utf8Text.h"
#include "ui/TextFit.h"
#include "ui/tests/ChooserProbe_win.h"
#include "ui/tests/TestTorrents_win.h"

namespace qv::test {
namespace {

// Saves a screenshot of the X display as <build>/screenshots/<name>.png and waits for it.
void SaveScreenshot(const std::string& name) {
  std::string unixDir = BuildDir() + "screenshots";
  ASSERT_EQ(unixDir.rfind("Z:", 0), 0u) << "the build folder is not on Wine's drive Z:";
  unixDir = unixDir.substr(2);
  std::replace(unixDir.begin(), unixDir.end(), '\\', '/');
  const std::string target = unixDir + "/" + name + ".png";
  DeleteFileW(Wide("Z:" + target).c_str());
  // Wine starts the Unix tool without waiting for it: written under another name, then renamed.
  RunAndWait("/bin/sh -c \"mkdir -p '" + unixDir + "' && /usr/bin/import -window root '" + target +
             ".part.png' && mv '" + target + ".part.png' '" + target + "'\"");
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(Wide("Z:" + target).c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 15000)
    Sleep(50);
  EXPECT_NE(GetFileAttributesW(Wide("Z:" + target).c_str()), INVALID_FILE_ATTRIBUTES) << target;
}

bool IsWholeUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected == 0 || Utf8NextBoundary(text, at) - at != expected) return false;
    at += expected;
  }
  return true;
}

RECT ToRect(const Bounds& b) { return {b.left, b.top, b.Right(), b.Bottom()}; }

bool Crosses(const Bounds& a, const Bounds& b) {
  RECT overlap;
  const RECT ra = ToRect(a), rb = ToRect(b);
  return IntersectRect(&overlap, &ra, &rb) != FALSE;
}

bool Inside(const Bounds& inner, const Bounds& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
  return out;
}

bool IsIcon(int id) {
  return id == static_cast<int>(ChooserId::Label1) || id == static_cast<int>(ChooserId::Label4) ||
         id == static_cast<int>(ChooserId::bSelectApp);
}
bool IsPanel(int id) { return id == static_cast<int>(ChooserId::pPlay) || id == static_cast<int>(ChooserId::pDownload); }
bool IsLabel(int id) {
  return (id < static_cast<int>(ChooserId::bSelectApp) && !IsPanel(id)) || id == static_cast<int>(ChooserId::lUnstarted) ||
         id == static_cast<int>(ChooserId::lSize);
}

// Every shown text keeps to its own place and the client area, crosses no other control
// (another label's drawn text, a button, a panel it is not in), and, where it is not the
// whole text, is a start of it that ends with an ellipsis and no half character.
void ExpectTextsKeepToTheirPlaces(HWND window, const std::string& trace) {
  SCOPED_TRACE(trace);
  const std::vector<ControlDescription> controls = DescribeControls(window);
  ASSERT_FALSE(controls.empty());
  const Extent client = ClientSize(window);
  const Bounds clientArea{0, 0, client.width, client.height};
  for (const ControlDescription& a : controls) {
    if (!a.visible || a.shownText.empty() || IsIcon(a.id) || !IsLabel(a.id)) continue;
    SCOPED_TRACE("control " + std::to_string(a.id) + " shows \"" + a.shownText + "\"");
    EXPECT_TRUE(IsWholeUtf8(a.shownText));
    EXPECT_TRUE(Inside(a.textBounds, a.bounds)) << "the text leaves its place";
    // A place scrolled partly out of the window is not the text's doing.
    if (Inside(a.bounds, clientArea)) {
      EXPECT_TRUE(Inside(a.textBounds, clientArea)) << "the text leaves the window";
    }
    for (const ControlDescription& b : controls) {
      if (&a == &b || !b.visible) continue;
      if (IsPanel(b.id)) {
        if (!Inside(a.bounds, b.bounds)) {
          EXPECT_FALSE(Crosses(a.textBounds, b.bounds)) << "runs into panel " << b.id;
        }
      } else if (IsLabel(b.id)) {
        if (!b.shownText.empty()) {
          EXPECT_FALSE(Crosses(a.textBounds, b.textBounds)) << "runs into label " << b.id;
        }
      } else {
        EXPECT_FALSE(Crosses(a.textBounds, b.bounds)) << "runs under control " << b.id;
      }
    }
    if (WithoutBlanks(a.shownText) != WithoutBlanks(a.text)) {
      ASSERT_TRUE(a.shownText.ends_with(kEllipsis)) << "cut without an ellipsis";
      const std::string head = WithoutBlanks(a.shownText.substr(0, a.shownText.size() - kEllipsis.size()));
      EXPECT_EQ(WithoutBlanks(a.text).rfind(head, 0), 0u) << "not a start of \"" << a.text << "\"";
    }
  }
}

class ChooserTexts : public ::testing::Test {
 protected:
  void SetUp() override { SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane"); }
};

// --- names in any script -----------------------------------------------------------------

TEST_F(ChooserTexts, NamesInAnyScriptShowTheirExactCharacters) {
  ScopedEnv language("LANGUAGE", "en");
  struct Case {
    const char* screenshot;
    std::string argument;
    std::string name, tags, year, site;
  };
  const Case cases[] = {
      {"scripts-cyrillic", "C:\\Загрузки\\Настоящий.детектив.2014.HDTV-Группа.torrent",
       "Настоящий детектив 2014 HDTV Группа", " HDTV", "2014", "Группа"},
      {"scripts-japanese", "C:\\ダウンロード\\[字幕組] 進撃の巨人 (2013) 1080p.torrent",
       "[字幕組] 進撃の巨人 (2013) 1080p", " 1080P", "2013", "字幕組"},
      {"scripts-emoji", "C:\\Films\\\xF0\x9F\x8E\xAC Film.2019.x264.torrent", "\xF0\x9F\x8E\xAC Film 2019 x264",
       " X264", "2019", ""},
      // dn= percent-encoded in UTF-8, as browsers send it.
      {"scripts-magnet",
       "magnet:?xt=urn:btih:0123&dn=%D0%9D%D0%B0%D1%81%D1%82%D0%BE%D1%8F%D1%89%D0%B8%D0%B9.%E9%80%B2%E6%92%83."
       "%F0%9F%8E%AC.2014.XviD-%D0%93%D1%80%D1%83%D0%BF%D0%BF%D0%B0&tr=udp%3A%2F%2Fx",
       "Настоящий 進撃 \xF0\x9F\x8E\xAC 2014 XviD Группа", " XVID", "2014", "Группа"},
      {"scripts-latin1", "C:\\x\\Caf\xC3\xA9.Lumi\xC3\xA8re.1961.BDRip.torrent", "Caf\xC3\xA9 Lumi\xC3\xA8re 1961 BDRip",
       " BDRIP", "1961", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ChooserRun run(c.argument);
    const HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DescribeControl(window, ChooserId::lName).text, c.name);
    EXPECT_EQ(DescribeControl(window, ChooserId::lName).shownText, c.name);
    EXPECT_EQ(DescribeControl(window, ChooserId::lTags).text, c.tags);
    EXPECT_EQ(DescribeControl(window, ChooserId::lBy).text, c.year);
    EXPECT_EQ(DescribeControl(window, ChooserId::lSite).text, c.site);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(300);
    SaveScreenshot(c.screenshot);
    EXPECT_EQ(run.CloseAndWait(), 0u);
  }
}

// --- every text in its place ---------------------------------------------------------------

// 300 characters in Cyrillic, Japanese and Latin letters, with a long site and long tags.
std::string LongName() {
  std::string title;
  const char* words[] = {"Настоящий", "детектив", "進撃の巨人", "Evening", "Songs", "Очень", "длинное", "название"};
  for (size_t i = 0; Utf8Length(title) < 220; ++i) title += std::string(words[i % 8]) + ".";
  const std::string name =
      "[Очень.Длинное.Название.Группы] " + title + "2014.DVDRip.XviD.AC3.BluRay.1080p.x264.HDTV.MP3.FLAC-Группа";
  return std::string(Utf8Prefix(name, 300 - 8)) + ".torrent";
}

TEST_F(ChooserTexts, EveryTextKeepsToItsPlaceAndEndsWithAnEllipsisWhereCut) {
  const std::string longName = LongName();
  ASSERT_EQ(Utf8Length(longName), 300u);
  // The same name as a torrent's own: the line of its size takes the name's last row.
  const std::string longTorrent = MakeTempDir("fit") + "download.torrent";
  ASSERT_TRUE(WriteBytes(longTorrent, MultiFileTorrent(longName.substr(0, longName.size() - 8),
                                                       {{{"a.mkv"}, 1000}, {{"b.mkv"}, 2000}})));
  struct Case {
    const char* language;
    std::string argument;
    const char* screenshot;
    bool scrolled = false;  // German without a catalogue: the link below, scrolled into view
  };
  const Case cases[] = {
      {"de", "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent", "fit-german"},
      {"de", "C:\\x\\" + longName, "fit-german-300"},
      {"en", "C:\\x\\" + longName, "fit-english-300"},
      {"de", "C:\\x\\" + longName, "fit-scrolled-300", true},
      {"de", longTorrent, "fit-german-torrent-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.screenshot);
    ScopedEnv language("LANGUAGE", c.language);
    std::string product = ProductPath();
    if (c.scrolled) {
      product = MakeTempDir("no-catalogue") + "quorvane.exe";
      ASSERT_TRUE(CopyTo(ProductPath(), product));
    }
    ChooserRun run(c.argument, product);
    const HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    if (c.scrolled) {
      ExpectTextsKeepToTheirPlaces(window, c.screenshot);  // places fitted before the scroll
      SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
      ASSERT_TRUE(DescribeControl(window, ChooserId::lTranslateTo).visible);
    }
    ExpectTextsKeepToTheirPlaces(window, c.screenshot);
    if (c.argument.size() > 200 || c.argument == longTorrent) {
      const ControlDescription name = DescribeControl(window, ChooserId::lName);
      EXPECT_TRUE(name.shownText.ends_with(kEllipsis)) << name.shownText;
      EXPECT_GE(std::count(name.shownText.begin(), name.shownText.end(), '\n'), 1) << "one line only";
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(300);
    SaveScreenshot(c.screenshot);
    EXPECT_EQ(run.CloseAndWait(), 0u);
  }
}

// --- every language ------------------------------------------------------------------------

// English and the languages with a catalogue of the build.
const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "pt_BR", "ru", "uk", "pl", "nl", "tr", "ja", "zh_CN", "ko"};

// The texts that grow with the language: the font each is drawn in (as the window's layout
// gives it) and the room it has, at the screen's DPI. The panel labels end before the panel's
// inner edge, the client's name before the drop-down button; a check box's caption runs
// from where it starts to the box's right edge, a push button's is its face.
struct GrowingText {
  ChooserId id;
  const char* name;
  FontSpec font;
};
const GrowingText kGrowingTexts[] = {
    {ChooserId::lPlay, "lPlay", {"Segoe UI", 24, RUSSIAN_CHARSET}},
    {ChooserId::lPlayBy, "lPlayBy", {"Segoe UI", 11, RUSSIAN_CHARSET}},
    {ChooserId::lDownload, "lDownload", {"Segoe UI", 24, RUSSIAN_CHARSET}},
    {ChooserId::lDownloadBy, "lDownloadBy", {"Segoe UI", 11, RUSSIAN_CHARSET}},
    {ChooserId::cbRemember, "cbRemember", {"Segoe UI", 11, DEFAULT_CHARSET}},
    {ChooserId::bCancel, "bCancel", {"MS Sans Serif", 11, DEFAULT_CHARSET}},
};

int RoomOf(const ControlDescription& c) {
  constexpr int kPanelRoom = 297 - 2 * 1 - 64 - 2;
  constexpr int kBeforeSelectApp = 264 - 4 - 64;
  switch (static_cast<ChooserId>(c.id)) {
    case ChooserId::lPlay:
    case ChooserId::lPlayBy:
    case ChooserId::lDownload: return Scaled(kPanelRoom);
    case ChooserId::lDownloadBy: return Scaled(kBeforeSelectApp);
    case ChooserId::cbRemember: return c.bounds.Right() - c.textBounds.left;
    case ChooserId::bCancel: return c.bounds.width;
    default: return 0;
  }
}

// The width of a text in one line, as the window measures it: in the font of that face
// (when it is installed, else the system's user-interface font, as the window falls back),
// "&&" drawn as one ampersand.
int TextWidth(const FontSpec& font, const std::string& text) {
  const HDC screen = GetDC(nullptr);
  const FontHandle handle = CreateUiFont(font, GetDeviceCaps(screen, LOGPIXELSY));
  const HGDIOBJ previous = SelectObject(screen, handle.Get());
  RECT extent{0, 0, 0, 0};
  DrawTextW(screen, Wide(text).c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return extent.right - extent.left;
}

// The face a font of that spec is drawn with here.
std::string FaceAtHand(const FontSpec& font) {
  const HDC screen = GetDC(nullptr);
  const FontHandle handle = CreateUiFont(font, GetDeviceCaps(screen, LOGPIXELSY));
  const HGDIOBJ previous = SelectObject(screen, handle.Get());
  char face[LF_FACESIZE] = "";
  GetTextFaceA(screen, sizeof face, face);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return face;
}

// The font the translations are held to, whatever fonts the machine has: wider than the
// faces the window asks for, so that what fits in it fits where those faces are installed.
constexpr char kReferenceFace[] = "DejaVu Sans";

struct Share {
  std::string control;
  double part = 0;
};

// In every language, for a torrent file that is not there, a magnet link with its size, a
// torrent with nothing to play and a file that is no torrent: the texts are the catalogue's,
// each keeps to its place and crosses nothing, and none but a long name is cut where it fits
// in the font at hand. Each translation fits its place in the reference font.
TEST_F(ChooserTexts, EveryLanguageShowsItsCatalogueTextsWholeInTheirPlaces) {
  ASSERT_TRUE(FontFamilyExists(kReferenceFace)) << "no " << kReferenceFace << " (fonts-dejavu-core) to measure in";
  std::cout << "fonts at hand: \"Segoe UI\" is drawn as \"" << FaceAtHand({"Segoe UI", 11}) << "\", \"MS Sans Serif\" as \""
            << FaceAtHand({"MS Sans Serif", 11}) << "\"" << std::endl;
  const std::string torrent = "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent";
  const std::string magnet =
      "magnet:?xt=urn:btih:0123&dn=Some.Movie.2010.720p.BluRay.x264-GRP&xl=4697620480&tr=udp%3A%2F%2Fx";
  const std::string dir = MakeTempDir("texts");
  const std::string nothingToPlay = dir + "download.torrent", notATorrent = dir + "[rutracker.org].t6143247.torrent";
  ASSERT_TRUE(WriteBytes(nothingToPlay, MultiFileTorrent("Quiet.Linux.24.04.Desktop.amd64",
                                                         {{{"quiet-24.04-desktop-amd64.iso"}, 5700000000u},
                                                          {{"README.txt"}, 2048}})));
  ASSERT_TRUE(WriteBytes(notATorrent, kLoginPage));
  for (const char* language : kLanguages) {
    Share widest;
    for (const std::string& argument : {torrent, magnet, nothingToPlay, notATorrent}) {
      const std::string trace = std::string(language) + " " + argument;
      SCOPED_TRACE(trace);
      UseLanguage(language);
      TextDomain("quorvane");
      if (std::string(language) != "en") {
        ASSERT_NE(Tr("Cancel"), "Cancel") << "no catalogue for " << language;
      }
      ScopedEnv variable("LANGUAGE", language);
      ChooserRun run(argument);
      const HWND window = run.WaitForWindow();
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(TextOf(window), Tr("Please select an action for the torrent file"));
      EXPECT_EQ(DescribeControl(window, ChooserId::lPlay).text, Tr("Play && Download"));
      EXPECT_EQ(DescribeControl(window, ChooserId::lPlayBy).text,
                argument == nothingToPlay ? Tr("nothing to play in this torrent") : Tr("by Zantrope"));
      std::string size;
      if (argument == magnet) size = SystemByteSize(4697620480u);
      if (argument == nothingToPlay)
        size = FillIn(TrN("%s, %s file", "%s, %s files", 2), {SystemByteSize(5700000000u + 2048), "2"});
      if (argument == notATorrent) size = Tr("This file is not a torrent.");
      EXPECT_EQ(DescribeControl(window, ChooserId::lSize).text, size);
      EXPECT_EQ(DescribeControl(window, ChooserId::lSize).visible, !size.empty());
      EXPECT_EQ(DescribeControl(window, ChooserId::lDownload).text, Tr("Download only"));
      EXPECT_EQ(DescribeControl(window, ChooserId::lDownloadBy).text,
                Tr("by ") + " " + Tr("another app. Click to select"));
      EXPECT_EQ(DescribeControl(window, ChooserId::cbRemember).text, Tr("Remember my choice"));
      EXPECT_EQ(DescribeControl(window, ChooserId::bCancel).text, Tr("Cancel"));
      EXPECT_FALSE(DescribeControl(window, ChooserId::lTranslateTo).visible);

      ExpectTextsKeepToTheirPlaces(window, trace);
      const std::vector<ControlDescription> controls = DescribeControls(window);
      for (const ControlDescription& c : controls) {
        if (!c.visible) continue;
        SCOPED_TRACE("control " + std::to_string(c.id) + " shows \"" + c.shownText + "\"");
        const GrowingText* growing = nullptr;
        for (const GrowingText& g : kGrowingTexts)
          if (static_cast<int>(g.id) == c.id) growing = &g;
        if (growing == nullptr) {
          if (c.id != static_cast<int>(ChooserId::lName)) {
            EXPECT_FALSE(c.shownText.ends_with(kEllipsis)) << "only a long name may be cut";
          }
          continue;
        }
        // Whether the window's own fonts leave it room: what it cuts or lets run over depends
        // on them, and they are the machine's.
        const int room = RoomOf(c);
        const int atHand = TextWidth(growing->font, c.text);
        const bool fits = atHand <= room;
        EXPECT_EQ(c.shownText.ends_with(kEllipsis), !fits && IsLabel(c.id))
            << atHand << " pixels wide in the font at hand, room " << room;
        // The drawn buttons' captions stay on their faces and beside their boxes.
        const auto id = static_cast<ChooserId>(c.id);
        if ((id == ChooserId::cbRemember || id == ChooserId::bCancel) && fits) {
          EXPECT_TRUE(Inside(c.textBounds, c.bounds)) << "the caption leaves its button";
          for (const ControlDescription& other : controls) {
            if (&other != &c && other.visible) {
              EXPECT_FALSE(Crosses(c.textBounds, other.textBounds.width > 0 ? other.textBounds : other.bounds))
                  << "runs into control " << other.id;
            }
          }
        }
        // The translation itself fits, measured in the reference font.
        FontSpec reference = growing->font;
        reference.face = kReferenceFace;
        const double part = double(TextWidth(reference, c.text)) / room;
        EXPECT_LE(part, 1.0) << growing->name << ": too long for its place in " << kReferenceFace;
        if (part > widest.part) widest = {growing->name, part};
      }
      if (argument == torrent) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Sleep(300);
        SaveScreenshot(std::string("language-") + language);
      }
      EXPECT_EQ(run.CloseAndWait(), 0u);
    }
    std::cout << "language " << language << ": the widest text (" << widest.control << ") takes "
              << int(widest.part * 1000 + 0.5) / 10.0 << "% of its place in " << kReferenceFace << std::endl;
  }
  TextDomain("");
  UseLanguage("");
}

}  // namespace
}  // namespace qv::test
