/*
 * Formats sizes with shlwapi and counts with GetNumberFormatW, then converts the wide result to
 * the program's narrow text. When the system's formatting call fails, both functions return the
 * plain digits instead.
 */
#include "platform/NumberText_win.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <limits>

#include "platform/AnsiText.h"
#include "platform/NumberText.h"
#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

std::string ToProgramText(const wchar_t* text) {
  const std::wstring_view wide(text);
  return WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::wstring LocaleText(LCTYPE field, const wchar_t* fallback) {
  wchar_t text[16] = {};
  // GetLocaleInfoW returns 0 on failure, also when the value does not fit the 16 characters; the
  // fallback then stands in.
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, field, text, 16) > 0 ? std::wstring(text) : std::wstring(fallback);
}

}  // namespace

std::string FormatByteSize(uint64_t bytes) {
  // shlwapi is not among the DLLs every run needs: loaded when a size is first shown.
  static auto* format = SystemFunction<decltype(StrFormatByteSizeW)>("shlwapi.dll", "StrFormatByteSizeW");
  wchar_t text[64] = {};
  // The function takes a signed 64-bit size, so a larger value is capped at its maximum instead of
  // turning negative.
  const auto value = static_cast<LONGLONG>(std::min<uint64_t>(bytes, std::numeric_limits<LONGLONG>::max()));
  if (format(value, text, 64) == nullptr) return std::to_string(bytes);
  return ToProgramText(text);
}

std::string FormatCount(uint64_t count) {
  const std::wstring digits = std::to_wstring(count);
  std::wstring decimal = LocaleText(LOCALE_SDECIMAL, L"."), thousand = LocaleText(LOCALE_STHOUSAND, L",");
  const std::wstring grouping = LocaleText(LOCALE_SGROUPING, L"3;0");
  std::string groupingText;
  // A character outside ASCII becomes "?", which NumberGrouping rejects, giving groups of three. A
  // grouping of "3;2;0" becomes 32, so 1234567 is written as 12,34,567 where the separator is a
  // comma.
  for (const wchar_t c : grouping) groupingText += c < 0x80 ? static_cast<char>(c) : '?';
  // The locale's own grouping and separators, without decimals: a count has none.
  NUMBERFMTW format{};
  format.NumDigits = 0;
  format.LeadingZero = 1;
  format.Grouping = NumberGrouping(groupingText);
  // The format holds bare pointers to these strings, so both must live until GetNumberFormatW
  // returns.
  format.lpDecimalSep = decimal.data();
  format.lpThousandSep = thousand.data();
  format.NegativeOrder = 1;
  wchar_t text[64] = {};
  if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), &format, text, 64) == 0) return std::to_string(count);
  return ToProgramText(text);
}

}  // namespace qv
