#include "tests/support/MenuProbe_win.h"


#include "platform/UniqueResource.h"
#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

struct HookTraits : NullIsEmpty<HHOOK> {
  static void Release(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
};
using HookHandle = UniqueResource<HHOOK, HookTraits>;

struct LibraryTraits : NullIsEmpty<HMODULE> {
  static void Release(HMODULE module) noexcept { FreeLibrary(module); }
};

// A message-only window that receives the hook's answer.
class AnswerReceiver {
 public:
  AnswerReceiver() {
    static const ATOM windowClass = [] {
      WNDCLASSA info{};
      info.lpfnWndProc = Receive;
      info.hInstance = GetModuleHandleA(nullptr);
      info.lpszClassName = "QvTestMenuAnswer";
      return RegisterClassA(&info);
    }();
    window_ = CreateWindowExA(0, MAKEINTATOM(windowClass), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~AnswerReceiver() { DestroyWindow(window_); }
  AnswerReceiver(const AnswerReceiver&) = delete;
  AnswerReceiver& operator=(const AnswerReceiver&) = delete;
  HWND Window() const { return window_; }
  const std::optional<std::string>& Answer() const { return answer_; }

 private:
  static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      auto* self = reinterpret_cast<AnswerReceiver*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (self == nullptr || data->dwData != kMenuProbeCopyDataTag) return FALSE;
      self->answer_ = std::string(static_cast<const char*>(data->lpData), data->cbData);
      return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
  std::optional<std::string> answer_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

HWND ShownMenuWindow(HWND window) {
  HWND menu = nullptr;
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), FindShownMenu, reinterpret_cast<LPARAM>(&menu));
  return menu;
}

std::optional<std::vector<MenuItemSeen>> ReadShownMenu(HWND window, DWORD timeoutMs) {
  static const UniqueResource<HMODULE, LibraryTraits> probe(LoadLibraryW(Wide(BuildDir() + "menu_probe.dll").c_str()));
  const auto hook = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(probe.Get() != nullptr ? GetProcAddress(probe.Get(), "MenuProbeHook") : nullptr));
  if (hook == nullptr) return std::nullopt;
  const HookHandle installed(SetWindowsHookExW(WH_GETMESSAGE, hook, probe.Get(), GetWindowThreadProcessId(window, nullptr)));
  if (!installed) return std::nullopt;
  AnswerReceiver receiver;
  PostMessageA(window, RegisterWindowMessageA(kMenuProbeMessage), reinterpret_cast<WPARAM>(receiver.Window()), 0);
  const DWORD start = GetTickCount();
  while (!receiver.Answer() && GetTickCount() - start < timeoutMs) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (!receiver.Answer()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  if (!receiver.Answer() || receiver.Answer()->rfind("menu", 0) != 0) return std::nullopt;
  std::vector<MenuItemSeen> items;
  std::vector<std::string> records = Split(*receiver.Answer(), kMenuItemSeparator);
  for (size_t i = 1; i < records.size(); ++i) {
    const std::vector<std::string> fields = Split(records[i], kMenuFieldSeparator);
    if (fields.size() != 8) return std::nullopt;
    MenuItemSeen& item = items.emplace_back();
    item.text = fields[0];
    const unsigned long type = std::stoul(fields[1]), state = std::stoul(fields[2]);
    item.separator = (type & MFT_SEPARATOR) != 0;
    item.checked = (state & MFS_CHECKED) != 0;
    item.highlighted = (state & MFS_HILITE) != 0;
    item.hasBitmap = fields[3] == "1";
    item.screen = {std::stoi(fields[4]), std::stoi(fields[5]), std::stoi(fields[6]), std::stoi(fields[7])};
  }
  return items;
}

}  // namespace qv::test
