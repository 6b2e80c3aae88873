// The colours the chooser paints by, from the system's state: high contrast (every text and
// background from the system colours, no gradient), else the user's app mode, dark or light.
#pragma once
#include <windows.h>

#include "ui/Palette.h"

namespace qv {

// The palette as last chosen; chosen on first use.
const Palette& CurrentPalette();
// Chooses again (after WM_SETTINGCHANGE, WM_SYSCOLORCHANGE or WM_THEMECHANGED): reads the
// high-contrast setting, the app mode and the system colours; true when the palette changed.
bool RefreshPalette();

inline COLORREF ToColorRef(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

// The high-contrast setting as the palette was last chosen by.
bool HighContrast();
// Where the setting is read: SPI_GETHIGHCONTRAST, or a stand-in for tests (Wine keeps no
// high-contrast setting: it always answers off). Null puts the system back.
using HighContrastSource = bool (*)();
void SetHighContrastSource(HighContrastSource source);
inline bool RefreshHighContrast() { return RefreshPalette(); }

}  // namespace qv
