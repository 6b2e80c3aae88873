// The chooser's client menu on the screen: a standard popup menu, so that the arrows, Enter,
// Escape and the access keys work in it as in every menu, and screen readers read its items'
// texts and ticks as they read every menu's.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "platform/UniqueResource.h"
#include "ui/ClientMenu.h"

namespace qv {

// A menu this program created; DestroyMenu on release. Move-only.
struct MenuTraits : NullIsEmpty<HMENU> {
  static void Release(HMENU menu) noexcept { DestroyMenu(menu); }
};
using MenuHandle = UniqueResource<HMENU, MenuTraits>;

struct ClientMenuPlace {
  HWND owner = nullptr;
  RECT anchor{};      // on the screen: what the menu drops down from, and does not cover
  int dpi = 96;       // of the owner: the size of the programs' icons
  bool dark = false;  // the owner shows its dark palette
};

// Shows the items' menu below the anchor, right-aligned with it (above it where the screen
// has no room), and waits
// until it closes: the index of the item chosen, or nothing. Each item shows its program's
// own small icon, loaded for the menu and released when it closes.
std::optional<size_t> ShowClientMenu(const ClientMenuPlace& place, const std::vector<ClientMenuItem>& items);

// The owner's part while the menu shows: the icons are drawn by the owner (menus draw a
// bitmap of their own without its transparency on some systems, Wine among them), which
// passes WM_MEASUREITEM and WM_DRAWITEM here. The answer for the menu's icons; nothing for
// any other item.
std::optional<LRESULT> ClientMenuOwnerMessage(UINT message, LPARAM lParam);

}  // namespace qv
