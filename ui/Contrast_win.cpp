#include "ui/Contrast_win.h"

namespace qv {
namespace {

HighContrastSource source = nullptr;

bool ReadSetting() {
  if (source != nullptr) return source();
  HIGHCONTRASTA setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool& Setting() {
  static bool on = ReadSetting();
  return on;
}

}  // namespace

bool HighContrast() { return Setting(); }

void SetHighContrastSource(HighContrastSource replacement) { source = replacement; }

bool RefreshHighContrast() {
  const bool on = ReadSetting();
  const bool changed = on != Setting();
  Setting() = on;
  return changed;
}

COLORREF TextColour(int colourIndex, COLORREF fixed) {
  if (HighContrast()) return GetSysColor(colourIndex == COLOR_HOTLIGHT ? COLOR_HOTLIGHT : COLOR_WINDOWTEXT);
  return colourIndex >= 0 ? GetSysColor(colourIndex) : fixed;
}

}  // namespace qv
