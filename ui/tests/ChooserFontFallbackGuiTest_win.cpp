// Texts in a script that the chooser's faces lack, as the real quorvane.exe measures and
// draws them under Wine. Font substitutes in the registry, as Windows has them, make the
// window's face ("MS Sans Serif") and that of the labels and the check box ("Segoe UI") a
// face without CJK that nothing links, for the programs started meanwhile; the message font
// stays the face that the test prefix links to a CJK font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "ui/tests/ChooserProbe_win.h"

namespace qv::test {
namespace {

constexpr char kTorrent[] = "C:\\x\\The.Quiet.Harbor.2009.DVDRip.XviD-QRTZ.torrent";
constexpr wchar_t kSubstitutesKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
// Installed with fontconfig's own fonts (fonts-dejavu-core): Latin, Greek and Cyrillic only.
constexpr wchar_t kFaceWithoutCjk[] = L"DejaVu Serif";

// Font substitutes for a scope; each value comes back as it was, or goes, on every path.
class ScopedFontSubstitutes {
 public:
  ScopedFontSubstitutes(std::initializer_list<const wchar_t*> faces, const std::wstring& by) {
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSubstitutesKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    for (const wchar_t* face : faces) {
      wchar_t earlier[256] = {};
      DWORD size = sizeof earlier - sizeof(wchar_t);
      const bool had =
          RegQueryValueExW(key_, face, nullptr, nullptr, reinterpret_cast<BYTE*>(earlier), &size) == ERROR_SUCCESS;
      saved_.emplace(face, had ? std::optional<std::wstring>(earlier) : std::nullopt);
      RegSetValueExW(key_, face, 0, REG_SZ, reinterpret_cast<const BYTE*>(by.c_str()),
                     static_cast<DWORD>((by.size() + 1) * sizeof(wchar_t)));
    }
  }
  ~ScopedFontSubstitutes() {
    if (key_ == nullptr) return;
    for (const auto& [face, earlier] : saved_) {
      if (earlier)
        RegSetValueExW(key_, face.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(earlier->c_str()),
                       static_cast<DWORD>((earlier->size() + 1) * sizeof(wchar_t)));
      else
        RegDeleteValueW(key_, face.c_str());
    }
    RegCloseKey(key_);
  }
  ScopedFontSubstitutes(const ScopedFontSubstitutes&) = delete;
  ScopedFontSubstitutes& operator=(const ScopedFontSubstitutes&) = delete;
  bool Applied() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
  std::map<std::wstring, std::optional<std::wstring>> saved_;
};

int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The columns of an image that text covers: those with a pixel farther from the background
// (the commonest colour) than half the farthest one, so that the screen and a reference
// drawn in other colours count the edges of smoothed glyphs alike. -1, -1 for none.
std::pair<int, int> InkColumns(const std::vector<COLORREF>& pixels, int width) {
  std::map<COLORREF, int> counts;
  for (COLORREF pixel : pixels) ++counts[pixel];
  const COLORREF background =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  int farthest = 0;
  for (COLORREF pixel : pixels) farthest = std::max(farthest, Distance(pixel, background));
  int left = -1, right = -1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (farthest == 0 || 2 * Distance(pixels[i], background) <= farthest) continue;
    const int x = static_cast<int>(i % width);
    if (left < 0 || x < left) left = x;
    right = std::max(right, x);
  }
  return {left, right};
}

int InkWidth(const std::vector<COLORREF>& pixels, int width) {
  const auto [left, right] = InkColumns(pixels, width);
  return left < 0 ? 0 : right - left + 1;
}

std::vector<COLORREF> BitmapPixels(HDC dc, int width, int height) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  return pixels;
}

// The pixels of a rectangle of the screen, as a screenshot shows them.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  std::vector<COLORREF> pixels = BitmapPixels(memory, width, height);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// A caption drawn by this test in one font, as the chooser draws captions (one line, "&&"
// for "&"): its measured width and the width its ink covers.
struct Reference {
  int measured = 0;
  int ink = 0;
};

Reference Draw(const std::wstring& face, int height, const std::wstring& text) {
  LOGFONTW logical{};
  logical.lfHeight = -height;
  logical.lfWeight = FW_NORMAL;
  logical.lfCharSet = DEFAULT_CHARSET;
  face.copy(logical.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&logical);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HGDIOBJ previousFont = SelectObject(memory, font);
  RECT measured{0, 0, 0, 0};
  DrawTextW(memory, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
  const int pad = height, width = measured.right + 2 * pad, rows = measured.bottom + 2 * pad;
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, rows);
  const HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
  RECT all{0, 0, width, rows};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(0, 0, 0));
  RECT place{pad, pad, width - pad, rows - pad};
  DrawTextW(memory, text.c_str(), -1, &place, DT_SINGLELINE | DT_NOCLIP);
  const Reference reference{static_cast<int>(measured.right), InkWidth(BitmapPixels(memory, width, rows), width)};
  SelectObject(memory, previousBitmap);
  SelectObject(memory, previousFont);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  return reference;
}

std::wstring MessageFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont.lfFaceName;
}

bool FaceHasAll(const std::wstring& face, const std::wstring& text) {
  LOGFONTW logical{};
  logical.lfHeight = -11;
  logical.lfCharSet = DEFAULT_CHARSET;
  face.copy(logical.lfFaceName, LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&logical);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  wchar_t selected[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, selected);
  std::vector<WORD> glyphs(text.size());
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(font);
  EXPECT_EQ(std::wstring(selected), face) << "the face is not installed";
  return std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
}

// Where a control's caption is drawn: a push button's face within its edges, a check box's
// text beside its box, a label's place.
RECT ScanArea(const ControlDescription& control) {
  const Bounds& b = control.bounds;
  RECT area{b.left, b.top, b.Right(), b.Bottom()};
  if (control.id == static_cast<int>(ChooserId::bCancel)) InflateRect(&area, -Scaled(3), -Scaled(3));
  if (control.id == static_cast<int>(ChooserId::cbRemember)) area.left = control.textBounds.left;
  return area;
}

class ChooserFontFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningUnderWine()) GTEST_SKIP() << "changes the machine's font substitutes";
    SeamDefault<RegistryBackend>().DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc\\Quorvane");
  }
};

// Japanese captions in a face that lacks them: measured and drawn in the message font, whose
// glyphs (linked to a CJK font) are wider than the lacking face's boxes; Latin captions keep
// the face.
TEST_F(ChooserFontFallback, CaptionsTheFaceLacksAreMeasuredAndDrawnInTheMessageFont) {
  struct Case {
    ChooserId control;
    int height;  // the declared font's, at 96 DPI
  };
  const Case controls[] = {{ChooserId::bCancel, 11}, {ChooserId::cbRemember, 11}, {ChooserId::lPlay, 24}};
  ScopedFontSubstitutes substitutes({L"MS Sans Serif", L"Segoe UI"}, kFaceWithoutCjk);
  ASSERT_TRUE(substitutes.Applied());
  for (const char* language : {"ja", "en"}) {
    SCOPED_TRACE(language);
    const bool latin = std::string(language) == "en";
    ScopedEnv variable("LANGUAGE", language);
    ChooserRun run(kTorrent);
    const HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    for (const Case& c : controls) {
      const ControlDescription control = DescribeControl(window, c.control);
      const std::wstring caption = Wide(control.text);
      SCOPED_TRACE(control.text);
      // What the caption looks like in the face it is declared in and in the message font.
      ASSERT_EQ(FaceHasAll(kFaceWithoutCjk, caption), latin);
      const Reference declared = Draw(kFaceWithoutCjk, Scaled(c.height), caption);
      const Reference message = Draw(MessageFace(), Scaled(c.height), caption);
      ASSERT_NE(declared.measured, message.measured) << "the two fonts cannot be told apart by this caption";
      const Reference& expected = latin ? declared : message;
      const Reference& other = latin ? message : declared;
      // Measured, so that the place and the cut-text checks see what is drawn...
      EXPECT_EQ(control.textBounds.width, expected.measured);
      if (latin) continue;  // the two faces' Latin ink differs too little to tell by
      // ...and drawn so, glyphs and not boxes.
      RECT area = ScanArea(control);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
      int ink = 0;
      const auto closer = [&] {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ink = InkWidth(ScreenPixels(area), area.right - area.left);
        return std::abs(ink - expected.ink) < std::abs(ink - other.ink);
      };
      EXPECT_TRUE(WaitUntil(closer, 10000)) << "ink " << ink << " wide; in the message font " << message.ink
                                            << ", in the face without CJK " << declared.ink;
    }
    EXPECT_EQ(run.CloseAndWait(), 0u);
  }
}

}  // namespace
}  // namespace qv::test
