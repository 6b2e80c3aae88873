/*
 * Keeps one palette for the whole program, built from the system's settings on first use and
 * rebuilt on request. Callers read the stored copy, so a changed setting has no effect until
 * RefreshPalette replaces it.
 */
#include "ui/Contrast_win.h"

#include <optional>

namespace qv {
namespace {

HighContrastSource source = nullptr;

bool ReadHighContrast() {
  if (source != nullptr) return source();
  HIGHCONTRASTA setting{};
  setting.cbSize = sizeof setting;
  // A failed query counts as high contrast being off.
  return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

Rgb SystemColour(int index) {
  const COLORREF colour = GetSysColor(index);
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

Palette ReadPalette() {
  // The app mode is only read when high contrast is off: it cannot matter then.
  const bool highContrast = ReadHighContrast();
  const ColourMode mode = ChooseColourMode(highContrast, highContrast || AppsUseLightTheme(RegistrySeam::Get()));
  SystemColours system;
  system.window = SystemColour(COLOR_WINDOW);
  system.windowText = SystemColour(COLOR_WINDOWTEXT);
  system.grayText = SystemColour(COLOR_GRAYTEXT);
  system.hotLight = SystemColour(COLOR_HOTLIGHT);
  system.windowFrame = SystemColour(COLOR_WINDOWFRAME);
  system.buttonFace = SystemColour(COLOR_BTNFACE);
  system.buttonText = SystemColour(COLOR_BTNTEXT);
  return MakePalette(mode, system);
}

std::optional<Palette>& Stored() {
  static std::optional<Palette> palette;
  return palette;
}

}  // namespace

// The reference stays valid across RefreshPalette, which assigns into the same storage; colours
// read through it change then.
const Palette& CurrentPalette() {
  if (!Stored()) Stored() = ReadPalette();
  return *Stored();
}

bool HighContrast() { return CurrentPalette().mode == ColourMode::HighContrast; }

// The stored palette keeps its old mode until the next refresh.
void SetHighContrastSource(HighContrastSource replacement) { source = replacement; }

bool RefreshPalette() {
  const Palette chosen = ReadPalette();
  // Compared before the store below, which would make both sides equal. With nothing stored yet,
  // the answer is true.
  const bool changed = !Stored() || !(chosen == *Stored());
  Stored() = chosen;
  return changed;
}

}  // namespace qv
