// Which font draws a text, with the machine's real fonts: a face that lacks CJK and is
// linked to nothing, and one that has CJK, each found by asking the fonts themselves.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Font_win.h"
#include "platform/Gdi_win.h"

namespace qv {
namespace {

FontHandle MakeFont(const std::wstring& face, int height, BYTE charset = DEFAULT_CHARSET, bool underline = false) {
  LOGFONTW font{};
  font.lfHeight = -height;
  font.lfWeight = FW_NORMAL;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = charset;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectW(&font));
}

LOGFONTW Logical(HFONT font) {
  LOGFONTW logical{};
  GetObjectW(font, sizeof logical, &logical);
  return logical;
}

std::wstring SelectedFace(HDC dc, HFONT font) {
  SelectedObject select(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

bool HasGlyphs(HDC dc, HFONT font, const std::wstring& text) {
  SelectedObject select(dc, font);
  std::vector<WORD> glyphs(text.size());
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
      GDI_ERROR)
    return false;
  for (WORD glyph : glyphs)
    if (glyph == 0xFFFF) return false;
  return true;
}

constexpr wchar_t kJapanese[] = L"\u30AD\u30E3\u30F3\u30BB\u30EB";  // キャンセル

// The first installed face (the system did not put another in its place) that has the
// Japanese text's glyphs, or lacks them; empty when the machine has none of them.
std::wstring InstalledFace(HDC dc, std::initializer_list<const wchar_t*> faces, bool withCjk) {
  for (const wchar_t* face : faces) {
    const FontHandle font = MakeFont(face, 11);
    if (_wcsicmp(SelectedFace(dc, font.Get()).c_str(), face) == 0 && HasGlyphs(dc, font.Get(), kJapanese) == withCjk)
      return face;
  }
  return {};
}

std::wstring MessageFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  return metrics.lfMessageFont.lfFaceName;
}

class FontForTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under Wine the machine's DejaVu Serif (fonts-dejavu-core) and WenQuanYi Micro Hei
    // (fonts-wqy-microhei); on Windows its raster faces and its CJK faces.
    withoutCjk_ = InstalledFace(dc_.Get(), {L"DejaVu Serif", L"MS Sans Serif", L"Courier"}, false);
    withCjk_ = InstalledFace(dc_.Get(), {L"WenQuanYi Micro Hei", L"Yu Gothic UI", L"Meiryo UI", L"MS Gothic"}, true);
    ASSERT_FALSE(withoutCjk_.empty()) << "no installed face without CJK (DejaVu Serif: fonts-dejavu-core)";
    ASSERT_FALSE(withCjk_.empty()) << "no installed face with CJK (WenQuanYi Micro Hei: fonts-wqy-microhei)";
    ASSERT_NE(_wcsicmp(withoutCjk_.c_str(), MessageFace().c_str()), 0);
  }

  MemoryDC dc_{nullptr};
  std::wstring withoutCjk_, withCjk_;
};

TEST_F(FontForTextTest, TextsInAScriptTheFaceLacksTakeTheMessageFontAndTheOthersKeepTheFace) {
  struct Case {
    const char* what;
    std::wstring text;
    bool messageFont;
  };
  const Case cases[] = {
      {"Latin", L"Cancel", false},
      {"accented Latin", L"Caf\u00E9 Lumi\u00E8re", false},
      {"nothing to draw", std::wstring(), false},
      {"line breaks and tabs, which draw no glyph", L"Some\tname\r\nnext", false},
      // Glyph indices answer for single UTF-16 units: a surrogate half has none in any face.
      {"a character beyond the BMP", L"\U0001F3AC Film", false},
      {"Japanese", kJapanese, true},
      {"Chinese", L"\u53D6\u6D88", true},
      {"Korean", L"\uCDE8\uC18C", true},
      {"one CJK character among Latin ones", L"Cancel \u53D6", true},
  };
  const FontHandle declared = MakeFont(withoutCjk_, 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HFONT chosen = FontForText(dc_.Get(), declared.Get(), c.text);
    ASSERT_NE(chosen, nullptr);
    if (c.messageFont) {
      EXPECT_NE(chosen, declared.Get());
      EXPECT_EQ(std::wstring(Logical(chosen).lfFaceName), MessageFace());
    } else {
      EXPECT_EQ(chosen, declared.Get());
    }
  }
}

TEST_F(FontForTextTest, AFaceThatHasTheScriptAndASymbolFontKeepTheirOwn) {
  const FontHandle cjk = MakeFont(withCjk_, 11);
  EXPECT_EQ(FontForText(dc_.Get(), cjk.Get(), kJapanese), cjk.Get());
  const FontHandle symbol = MakeFont(withoutCjk_, 11, SYMBOL_CHARSET);
  EXPECT_EQ(FontForText(dc_.Get(), symbol.Get(), kJapanese), symbol.Get());
}

TEST_F(FontForTextTest, TheMessageFontTakesTheDeclaredHeightAndUnderlineAndIsMadeOncePerKind) {
  const FontHandle small = MakeFont(withoutCjk_, 11), large = MakeFont(withoutCjk_, 24),
                   link = MakeFont(withoutCjk_, 11, DEFAULT_CHARSET, true);
  const HFONT forSmall = FontForText(dc_.Get(), small.Get(), kJapanese);
  const HFONT forLarge = FontForText(dc_.Get(), large.Get(), kJapanese);
  const HFONT forLink = FontForText(dc_.Get(), link.Get(), kJapanese);
  EXPECT_EQ(Logical(forSmall).lfHeight, -11);
  EXPECT_EQ(Logical(forLarge).lfHeight, -24);
  EXPECT_FALSE(Logical(forSmall).lfUnderline);
  EXPECT_TRUE(Logical(forLink).lfUnderline);
  // Shared: another text, or another font of the same kind, gets the same one.
  EXPECT_EQ(FontForText(dc_.Get(), small.Get(), L"\u53D6\u6D88"), forSmall);
  const FontHandle sameKind = MakeFont(withoutCjk_, 11);
  EXPECT_EQ(FontForText(dc_.Get(), sameKind.Get(), kJapanese), forSmall);
  // The font the text is drawn in is what the DC had before.
  const HGDIOBJ before = GetCurrentObject(dc_.Get(), OBJ_FONT);
  FontForText(dc_.Get(), large.Get(), kJapanese);
  EXPECT_EQ(GetCurrentObject(dc_.Get(), OBJ_FONT), before);
}

}  // namespace
}  // namespace qv
