// The system's high-contrast setting as the chooser paints by it: while it is on, every text
// and background comes from the system colours (no gradient, no fixed colours).
#pragma once
#include <windows.h>

namespace qv {

// The setting as last read; read once on first use.
bool HighContrast();
// Reads the setting again (after WM_SETTINGCHANGE or WM_THEMECHANGED); true when it changed.
bool RefreshHighContrast();
// The colour of a drawn text: the system colour `colourIndex` (or `fixed` when it is -1);
// with high contrast the window text colour, links keeping the hot-light colour.
COLORREF TextColour(int colourIndex, COLORREF fixed);

// Where the setting is read: SPI_GETHIGHCONTRAST, or a stand-in for tests (Wine keeps no
// high-contrast setting: it always answers off). Null puts the system back.
using HighContrastSource = bool (*)();
void SetHighContrastSource(HighContrastSource source);

}  // namespace qv
