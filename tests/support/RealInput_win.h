// Keys as a user's fingers give them: through SendInput, to whichever window has the focus.
#pragma once
#include <windows.h>

namespace qv::test {

// One key down or up; a short pause after it, so that the program reads its input in order.
void SendKey(WORD key, bool down);
// A key pressed and released, with Shift held around it when asked.
void Tap(WORD key, bool shift = false);

}  // namespace qv::test
