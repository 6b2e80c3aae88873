/*
 * Injects single key events into the system's input, from which Tap builds a whole keystroke.
 */
#include "tests/support/RealInput_win.h"

namespace qv::test {

void SendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  Sleep(30);
}

void Tap(WORD key, bool shift) {
  if (shift) SendKey(VK_SHIFT, true);
  SendKey(key, true);
  SendKey(key, false);
  // Shift goes up last, so it covers the key's release too.
  if (shift) SendKey(VK_SHIFT, false);
}

}  // namespace qv::test
