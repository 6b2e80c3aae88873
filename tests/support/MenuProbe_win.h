// The popup menu that another process shows, read from inside that process by a hook
// (menu_probe.dll, MenuProbeHook_win.cpp): its items as the menu itself holds them.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::test {

inline constexpr const char* kMenuProbeMessage = "QuorvaneTestMenuProbe";
inline constexpr ULONG_PTR kMenuProbeCopyDataTag = 0x514D454E;  // "QMEN"
inline constexpr char kMenuItemSeparator = '\x1E';
inline constexpr char kMenuFieldSeparator = '\x1F';

struct MenuItemSeen {
  std::string text;  // as GetMenuString gives it, access key marks included
  bool separator = false;
  bool checked = false;
  bool highlighted = false;  // the item the keyboard is on
  bool hasBitmap = false;    // an image beside the text
  RECT screen{};             // where the item shows
};

// The items of the menu shown by the thread of `window`; nothing when it shows none or does
// not answer in time.
std::optional<std::vector<MenuItemSeen>> ReadShownMenu(HWND window, DWORD timeoutMs = 10000);
// The menu's own window (class "#32768") shown by that thread; null when none.
HWND ShownMenuWindow(HWND window);

}  // namespace qv::test
