// Windows-1252 with "?" for every character the code page lacks.
#include <algorithm>
#include <array>

#include "platform/AnsiText.h"

namespace qv {
namespace {

// The characters of bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  const auto it = std::find(kHighControls.begin(), kHighControls.end(), c);
  if (c != 0 && it != kHighControls.end()) return static_cast<char>(0x80 + (it - kHighControls.begin()));
  return '?';
}

}  // namespace

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(ToCp1252(c));
  return out;
}

}  // namespace qv
