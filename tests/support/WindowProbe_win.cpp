/*
 * Lets a test look at another process from outside, through its top-level windows. Waiting is
 * polling: WaitUntil repeats a condition, WaitForWindow makes the window search that condition,
 * and WaitForMessageBox builds on it and then reads the box's children. The searches hand a local
 * struct or string to the enumeration callback through its LPARAM, which works because the
 * enumeration ends before the call returns. Nothing is kept between calls.
 */
#include "tests/support/WindowProbe_win.h"

namespace qv::test {

// Only the sleeps count toward the time, in steps of 50: with 120 the condition is asked at 0, 50
// and 100, then a last time after 150. With 0 it is asked once.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

std::string ClassOf(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 20000, &length)) return "<no answer>";
  // One more than the length, since the size given to WM_GETTEXT includes the closing NUL while
  // its result does not: "OK" gives length 2, a buffer of 3 and 2 copied. If this second request
  // fails, copied stays 0 and the text is empty.
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 20000,
                      &copied);
  text.resize(copied);
  return text;
}

std::vector<HWND> WindowsOf(DWORD processId, const std::string& windowClass) {
  struct Search {
    DWORD processId;
    std::string windowClass;
    std::vector<HWND> found;
  } search{processId, windowClass, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == s->processId && IsWindowVisible(window) && ClassOf(window) == s->windowClass)
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string DescribeProcess(HANDLE process, DWORD processId) {
  DWORD code = 0;
  std::string text = process == nullptr                      ? "no process"
                     : GetExitCodeProcess(process, &code) == 0 ? "process state unknown"
                     : code == STILL_ACTIVE                    ? "process running"
                                                               : "process ended with code " + std::to_string(code);
  struct Search {
    DWORD processId;
    std::string windows;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->processId) return TRUE;
        char caption[256] = "";
        GetWindowTextA(window, caption, sizeof caption);  // another process's: read, not asked
        s->windows += "\n  " + ClassOf(window) + " \"" + caption + "\"" + (IsWindowVisible(window) ? "" : " (hidden)");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return text + (search.windows.empty() ? ", no windows" : ", windows:" + search.windows);
}

HWND WaitForWindow(DWORD processId, const std::string& windowClass, const std::string& caption, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // The loop does not stop at a match, so among several the last one enumerated is returned.
        for (HWND window : WindowsOf(processId, windowClass))
          if (caption.empty() || TextOf(window) == caption) found = window;
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

std::string MessageBoxText(HWND box) {
  std::string text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassOf(child) != "Static") return TRUE;
        const std::string childText = TextOf(child);  // the icon's static has none
        if (childText.empty()) return TRUE;
        *reinterpret_cast<std::string*>(data) = childText;
        // Ends the enumeration, so the first static with text wins.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

HWND FocusedWindow(HWND window) {
  GUITHREADINFO info{};
  // The call fails unless the size is set; the zeroed struct then yields null.
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, const std::string& caption, DWORD timeoutMs) {
  const HWND box = WaitForWindow(processId, "#32770", caption, timeoutMs);
  if (box == nullptr) return std::nullopt;
  return MessageBoxSeen{box, caption, MessageBoxText(box)};
}

// Sending returns only once the click has been handled; the posted fallback, for a box without a
// child of id IDOK, returns at once.
void PressOk(HWND box) {
  if (HWND ok = GetDlgItem(box, IDOK); ok != nullptr)
    SendMessageA(ok, BM_CLICK, 0, 0);
  else
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace qv::test
