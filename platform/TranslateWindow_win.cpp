/*
 * Translates a window and its descendants in two phases: EnumChildWindows first gathers the
 * handles, then each window's text is read, passed through Tr and written back when it differs.
 */
#include "platform/TranslateWindow_win.h"

#include <string>
#include <vector>

#include "platform/Translate.h"

namespace qv {
namespace {

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  // One char more for the terminating null, which GetWindowTextA needs room for but leaves out of
  // its result.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

void TranslateText(HWND window, const std::function<bool(HWND)>& wantsTranslation) {
  if (wantsTranslation && !wantsTranslation(window)) return;
  const std::string text = WindowText(window);
  const std::string translation = Tr(text);
  if (translation != text) SetWindowTextA(window, translation.c_str());
}

// Only collects: nothing may throw through the system's callback frame.
BOOL CALLBACK CollectChild(HWND child, LPARAM context) noexcept {
  try {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
    return TRUE;
  } catch (...) {
    // FALSE ends the enumeration; the windows collected so far are still translated.
    return FALSE;
  }
}

}  // namespace

void TranslateWindow(HWND window, const std::function<bool(HWND)>& wantsTranslation) {
  std::vector<HWND> windows{window};
  // The system's enumeration descends into grandchildren itself, so no recursion is needed.
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&windows));
  for (HWND each : windows) TranslateText(each, wantsTranslation);
}

}  // namespace qv
