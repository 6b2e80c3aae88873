/*
 * Creates fonts for a given DPI, replacing a face that is not installed by the system's message
 * font. Both the answers about installed families and the system's face are kept until the process
 * ends, so a later change to either goes unnoticed.
 */
#include "platform/Font_win.h"

#include <map>

namespace qv {
namespace {

std::string UiFontFace() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return metrics.lfMessageFont.lfFaceName;
  // When the system will not give its metrics, the stock GUI font supplies the face.
  LOGFONTA fallback{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
  return fallback.lfFaceName;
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

}  // namespace qv
