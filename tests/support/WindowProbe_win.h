// Finding, reading and answering the windows of a process under test.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// Polls the condition every 50 ms until it holds or the time is up; its last answer.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

std::string ClassOf(HWND window);
// The window's text, asked of its thread; waits while that thread is busy (a process may
// keep from its messages for seconds, building a report for instance).
std::string TextOf(HWND window);

// The window that has the keyboard focus in the thread of `window`.
HWND FocusedWindow(HWND window);

// The visible top-level windows of a process with that window class.
std::vector<HWND> WindowsOf(DWORD processId, const std::string& windowClass);
// What a process shows, for the message of a failed wait: whether it still runs (else its
// exit code) and each of its top-level windows with class, caption and visibility.
std::string DescribeProcess(HANDLE process, DWORD processId);
// Waits for such a window, with that caption when one is given; null when none came.
HWND WaitForWindow(DWORD processId, const std::string& windowClass, const std::string& caption = {},
                   DWORD timeoutMs = 20000);

struct MessageBoxSeen {
  HWND window = nullptr;
  std::string caption;
  std::string text;  // the box's message text
};

// The message of a standard message box: its static control that holds text.
std::string MessageBoxText(HWND box);
// Waits for a message box ("#32770") of the process with that caption.
std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, const std::string& caption, DWORD timeoutMs = 10000);
// Presses the box's OK button.
void PressOk(HWND box);

}  // namespace qv::test
