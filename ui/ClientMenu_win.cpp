#include "ui/ClientMenu_win.h"

#include <algorithm>

#include "platform/AnsiText_win.h"
#include "platform/Exception.h"
#include "platform/SystemFunction_win.h"
#include "platform/WindowBase_win.h"
#include "platform/WindowsVersion.h"
#include "ui/ProgramIcon_win.h"

namespace qv {
namespace {

// The icons of the menu that shows now, for its owner to draw.
struct ShownIcons {
  const std::vector<IconHandle>* icons = nullptr;
  int size = 0;
  int margin = 0;  // on either side: some menus put the text right after the image
  bool Holds(ULONG_PTR data) const {
    if (icons == nullptr || data == 0) return false;
    return std::any_of(icons->begin(), icons->end(),
                       [data](const IconHandle& icon) { return reinterpret_cast<ULONG_PTR>(icon.Get()) == data; });
  }
};
ShownIcons shown;

// Makes the icons the shown ones while the menu is open.
class ShowingIcons {
 public:
  ShowingIcons(const std::vector<IconHandle>& icons, int size, int margin) { shown = {&icons, size, margin}; }
  ~ShowingIcons() { shown = {}; }
  ShowingIcons(const ShowingIcons&) = delete;
  ShowingIcons& operator=(const ShowingIcons&) = delete;
};

// Popup menus in the dark mode where Windows lets a program ask for it: from Windows 10
// version 1903 on, through uxtheme's SetPreferredAppMode and FlushMenuThemes, which it
// exports by number only (135 and 136). Elsewhere, older systems and Wine among them, the
// menu keeps the system's colours.
void MenusFollow(bool dark) {
  static bool darkAsked = false;  // the process's menus are dark now
  if (dark == darkAsked) return;
  if (CurrentWindowsVersion() < WindowsVersion{10, 0, 18362}) return;
  HMODULE uxtheme = GetModuleHandleA("uxtheme.dll");
  if (uxtheme == nullptr) uxtheme = LoadSystemLibrary("uxtheme.dll");  // stays for the process
  if (uxtheme == nullptr) return;
  using SetPreferredAppMode = int(WINAPI*)(int);
  using FlushMenuThemes = void(WINAPI*)();
  const auto setMode = reinterpret_cast<SetPreferredAppMode>(
      reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(135))));
  const auto flush = reinterpret_cast<FlushMenuThemes>(
      reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(136))));
  if (setMode == nullptr || flush == nullptr) return;
  constexpr int kDefault = 0, kForceDark = 2;
  setMode(dark ? kForceDark : kDefault);
  flush();
  darkAsked = dark;
}

}  // namespace

std::optional<size_t> ShowClientMenu(const ClientMenuPlace& place, const std::vector<ClientMenuItem>& items) {
  // The icons outlive the menu that shows them: declared first, they go last.
  std::vector<IconHandle> icons;
  icons.reserve(items.size());
  MenuHandle menu(CreatePopupMenu());
  if (!menu) throw EOSError(GetLastError(), "Cannot create the menu of download clients");
  const int iconSize = SystemMetricForDpi(SM_CXSMICON, place.dpi);
  UINT id = 1;  // 0 is what the menu gives when nothing was chosen
  for (const ClientMenuItem& item : items) {
    if (item.separatorBefore) AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    std::wstring text = AnsiToWide(item.text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.fState = item.checked ? MFS_CHECKED : MFS_UNCHECKED;
    info.wID = id++;
    info.dwTypeData = text.data();
    if (!item.program.empty()) {
      if (IconHandle icon = LoadProgramIcon(item.program, iconSize)) {
        info.fMask |= MIIM_BITMAP | MIIM_DATA;
        info.hbmpItem = HBMMENU_CALLBACK;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(icon.Get());
        icons.push_back(std::move(icon));
      }
    }
    if (!InsertMenuItemW(menu.Get(), static_cast<UINT>(GetMenuItemCount(menu.Get())), TRUE, &info))
      throw EOSError(GetLastError(), "Cannot add a download client to the menu");
  }
  MenusFollow(place.dark);
  const ShowingIcons showing(icons, iconSize, MulDiv(2, place.dpi, 96));
  TPMPARAMS keepClear{};
  keepClear.cbSize = sizeof keepClear;
  keepClear.rcExclude = place.anchor;
  // Right-aligned with the anchor: the button sits at the right edge of its panel, and the
  // menu drops over the panel rather than past the window.
  const int chosen = TrackPopupMenuEx(menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_VERTICAL,
                                      place.anchor.right, place.anchor.bottom, place.owner, &keepClear);
  if (chosen <= 0) return std::nullopt;
  return static_cast<size_t>(chosen - 1);
}

std::optional<LRESULT> ClientMenuOwnerMessage(UINT message, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure.CtlType != ODT_MENU || !shown.Holds(measure.itemData)) return std::nullopt;
    measure.itemWidth = static_cast<UINT>(shown.size + 2 * shown.margin);
    measure.itemHeight = static_cast<UINT>(shown.size);
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (draw.CtlType != ODT_MENU || !shown.Holds(draw.itemData)) return std::nullopt;
    const RECT& place = draw.rcItem;
    const int left = place.left + std::max(0, static_cast<int>(place.right - place.left) - shown.size) / 2;
    const int top = place.top + std::max(0, static_cast<int>(place.bottom - place.top) - shown.size) / 2;
    DrawIconEx(draw.hDC, left, top, reinterpret_cast<HICON>(draw.itemData), shown.size, shown.size, 0, nullptr, DI_NORMAL);
    return TRUE;
  }
  return std::nullopt;
}

}  // namespace qv
