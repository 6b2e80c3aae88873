// Translation of a whole window: its caption and the texts of all windows below it.
#pragma once
#include <windows.h>

#include <functional>

namespace qv {

// Passes the text of `window` and of every window below it through Tr and sets the
// translations. Windows for which `wantsTranslation` gives false keep their text (those
// whose text is data rather than a caption); without it every window is translated.
void TranslateWindow(HWND window, const std::function<bool(HWND)>& wantsTranslation = nullptr);

}  // namespace qv
