// Finding and answering the message boxes of a process under test.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace qv::test {

struct MessageBoxSeen {
  HWND window = nullptr;
  std::string caption;
  std::string text;  // the box's message text
};

// Waits for a visible dialog-class ("#32770") window of the process with that caption.
std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, const std::string& caption, DWORD timeoutMs = 10000);
// Presses the box's OK button.
void PressOk(HWND box);

}  // namespace qv::test
