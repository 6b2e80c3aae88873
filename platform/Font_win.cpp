#include "platform/Font_win.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// The system's font for messages and dialogs, read once: the windows live for seconds.
// Its face, not its height, is what a fallback takes, so the size it was read for does not
// matter.
const LOGFONTW& MessageFont() {
  static const LOGFONTW font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return metrics.lfMessageFont;
    LOGFONTW fallback{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
    return fallback;
  }();
  return font;
}

// Its face in the program's 8-bit text.
std::string UiFontFace() {
  char face[3 * LF_FACESIZE] = {};
  WideCharToMultiByte(CP_ACP, 0, MessageFont().lfFaceName, -1, face, sizeof face, nullptr, nullptr);
  return face;
}

// The message font at the size and in the style of `like`: one per kind, kept for the
// program's life (the chooser asks for three or four).
HFONT MessageFontLike(const LOGFONTW& like) {
  using Kind = std::tuple<LONG, LONG, BYTE, BYTE, BYTE>;
  static std::map<Kind, FontHandle> made;  // the UI thread's
  const Kind kind{like.lfHeight, like.lfWeight, like.lfItalic, like.lfUnderline, like.lfStrikeOut};
  auto found = made.find(kind);
  if (found == made.end()) {
    LOGFONTW font = MessageFont();
    font.lfHeight = like.lfHeight;
    font.lfWidth = 0;
    font.lfWeight = like.lfWeight;
    font.lfItalic = like.lfItalic;
    font.lfUnderline = like.lfUnderline;
    font.lfStrikeOut = like.lfStrikeOut;
    font.lfCharSet = DEFAULT_CHARSET;  // whichever of the face's sets the text needs
    found = made.emplace(kind, FontHandle(CreateFontIndirectW(&font))).first;
  }
  return found->second ? found->second.Get() : nullptr;
}

// Characters that show no glyph of their own: controls, invisible format marks, variation
// selectors. UTF-16 surrogates are left out as well: glyph indices answer for single units,
// and characters beyond the BMP are drawn through the system's own fallback.
bool DrawsNoGlyph(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// Where glyph indices cannot be read, the font's Unicode ranges tell the same.
bool RangesCover(HDC dc, std::wstring_view text) {
  const DWORD size = GetFontUnicodeRanges(dc, nullptr);
  if (size == 0) return true;  // nothing to tell by: the face as declared
  std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* set = reinterpret_cast<GLYPHSET*>(buffer.data());
  if (GetFontUnicodeRanges(dc, set) == 0) return true;
  const auto covered = [&](wchar_t c) {
    for (DWORD i = 0; i < set->cRanges; ++i)
      if (c >= set->ranges[i].wcLow && c - set->ranges[i].wcLow < set->ranges[i].cGlyphs) return true;
    return false;
  };
  return std::all_of(text.begin(), text.end(), covered);
}

// The characters of a text that its face must have. Printable ASCII is in every text face:
// a Latin text asks the font nothing.
std::wstring CharactersToAsk(std::wstring_view text) {
  std::wstring asked;
  for (const wchar_t c : text)
    if ((c < 0x20 || c > 0x7E) && !DrawsNoGlyph(c)) asked.push_back(c);
  return asked;
}

// Whether the face of the font selected into `dc` has a glyph for each of the characters.
bool SelectedFaceHas(HDC dc, const std::wstring& characters) {
  std::vector<WORD> glyphs(characters.size());
  const int count = static_cast<int>(characters.size());
  if (GetGlyphIndicesW(dc, characters.data(), count, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR)
    return std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
  return RangesCover(dc, characters);
}

int CALLBACK NoteFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

}  // namespace

bool FontFamilyExists(std::string_view face) {
  // The transparent comparison lets a string_view be looked up without building a string.
  static std::map<std::string, bool, std::less<>> known;  // the UI thread's cache
  if (const auto it = known.find(face); it != known.end()) return it->second;
  LOGFONTA filter{};
  filter.lfCharSet = DEFAULT_CHARSET;
  face.copy(filter.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  // An empty name would match every family, and one of LF_FACESIZE characters or more has no room
  // for its NUL; both count as not installed.
  if (!face.empty() && face.size() < LF_FACESIZE) {
    MemoryDC fonts(nullptr);
    EnumFontFamiliesExA(fonts.Get(), &filter, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
  }
  known.emplace(std::string(face), found);
  return found;
}

std::string SystemUiFontFace() {
  static const std::string face = UiFontFace();  // read once: the windows live for seconds
  return face;
}

FontHandle CreateUiFont(const FontSpec& spec, int dpi) {
  const std::string face = !spec.face.empty() && FontFamilyExists(spec.face) ? spec.face : SystemUiFontFace();
  LOGFONTA font{};
  // MulDiv rounds to the nearest: a height of 11 gives -11 at 96 DPI and -17 at 144 (16.5 rounded
  // up).
  font.lfHeight = -MulDiv(spec.height, dpi, 96);  // negative: the character height
  font.lfWeight = FW_NORMAL;
  font.lfUnderline = spec.underline ? TRUE : FALSE;
  font.lfCharSet = spec.charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // At most LF_FACESIZE - 1 characters are copied into the zeroed structure, so the name keeps its
  // terminating NUL.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return FontHandle(CreateFontIndirectA(&font));
}

HFONT FontForText(HDC dc, HFONT declared, std::wstring_view text) {
  const std::wstring asked = CharactersToAsk(text);
  if (asked.empty()) return declared;
  LOGFONTW logical{};
  if (declared == nullptr || GetObjectW(declared, sizeof logical, &logical) == 0) return declared;
  if (logical.lfCharSet == SYMBOL_CHARSET) return declared;  // its codes are its shapes
  if (_wcsicmp(logical.lfFaceName, MessageFont().lfFaceName) == 0) return declared;  // it would draw no more
  {
    SelectedObject select(dc, declared);
    if (SelectedFaceHas(dc, asked)) return declared;
  }
  const HFONT message = MessageFontLike(logical);
  return message != nullptr ? message : declared;
}

}  // namespace qv
