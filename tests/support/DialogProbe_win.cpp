/*
 * Finds a message box of another process by polling the top-level windows, reads its text and
 * presses its OK button. WaitForMessageBox has EnumWindows run MatchBox over a Search, which
 * carries the process and caption in and the handle out, then lets ReadText fill the result.
 * PressOk takes that handle.
 */
#include "tests/support/DialogProbe_win.h"


namespace qv::test {
namespace {

struct Search {
  DWORD processId;
  std::string caption;
  HWND found = nullptr;
};

std::string WindowText(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Returning FALSE ends the enumeration at the first match, TRUE goes on to the next window.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && IsWindowVisible(window) && ClassName(window) == "#32770" &&
      WindowText(window) == search.caption) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

// The message text is the static control with id 0xFFFF, or the first static that has text.
void ReadText(MessageBoxSeen& box) {
  if (HWND text = GetDlgItem(box.window, 0xFFFF); text != nullptr) box.text = WindowText(text);
  for (HWND child = GetWindow(box.window, GW_CHILD); child != nullptr && box.text.empty();
       child = GetWindow(child, GW_HWNDNEXT))
    if (ClassName(child) == "Static") box.text = WindowText(child);
}

}  // namespace

std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, const std::string& caption, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  Search search{processId, caption};
  while (search.found == nullptr) {
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) break;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    if (GetTickCount() - start > timeoutMs) return std::nullopt;
    Sleep(25);
  }
  MessageBoxSeen box;
  box.window = search.found;
  box.caption = caption;
  ReadText(box);
  return box;
}

void PressOk(HWND box) {
  // The sent click returns once the box has handled it; the posted command does not wait.
  if (HWND ok = GetDlgItem(box, IDOK); ok != nullptr)
    SendMessageA(ok, BM_CLICK, 0, 0);
  else
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace qv::test
