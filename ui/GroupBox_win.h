// Group boxes in the palette's colours. A group box draws its caption in the system's text
// colour whatever its parent asks for on some systems, which is unreadable on the dark
// palette: there the group box is drawn here, frame and caption, keeping its text for readers.
#pragma once
#include <windows.h>

namespace qv {

// From now on the group box paints itself in the current palette while it is dark, and as the
// system draws it otherwise. Its parent gives the background (WM_CTLCOLORSTATIC).
void PaintGroupBoxInPalette(HWND groupBox);

}  // namespace qv
