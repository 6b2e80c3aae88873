// A message hook that the tests place in the thread of another process's window: asked with
// the registered message kMenuProbeMessage (wParam: the window to answer), it reads the
// popup menu that thread shows, from inside, and sends the answer back as WM_COPYDATA.
// Menus belong to their process: under Wine no other process can read them at all.
#include <windows.h>

#include <string>

#include "tests/support/MenuProbe_win.h"

namespace {

std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The menu as qv::test::ReadShownMenu reads it.
std::string DescribeShownMenu() {
  HWND window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownMenu, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) return {};
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
  const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
  std::string out = "menu";
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    const int length = GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_BITMAP;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    RECT place{};
    GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &place);
    const char field = qv::test::kMenuFieldSeparator;
    out += qv::test::kMenuItemSeparator;
    out += Utf8(text, length) + field + std::to_string(info.fType) + field + std::to_string(info.fState) + field +
           std::to_string(info.hbmpItem != nullptr) + field + std::to_string(place.left) + field + std::to_string(place.top) +
           field + std::to_string(place.right) + field + std::to_string(place.bottom);
  }
  return out;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuProbeHook(int code, WPARAM removed, LPARAM parameter) {
  auto* message = reinterpret_cast<MSG*>(parameter);
  static const UINT ask = RegisterWindowMessageA(qv::test::kMenuProbeMessage);
  if (code == HC_ACTION && removed == PM_REMOVE && message->message == ask) {
    const auto replyTo = reinterpret_cast<HWND>(message->wParam);
    message->message = WM_NULL;  // no one else's message
    try {
      const std::string answer = DescribeShownMenu();
      COPYDATASTRUCT data{qv::test::kMenuProbeCopyDataTag, static_cast<DWORD>(answer.size()),
                          const_cast<char*>(answer.data())};
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(replyTo, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &ignored);
    } catch (...) {
      // No answer: the asker's wait ends without one.
    }
  }
  return CallNextHookEx(nullptr, code, removed, parameter);
}
