#include "ui/tests/ChooserProbe_win.h"

#include <algorithm>

namespace qv::test {
namespace {

struct WindowSearch {
  DWORD processId;
  HWND found = nullptr;
};

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK MatchChooser(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && IsWindowVisible(window) && ClassOf(window) == kChooserClass) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

struct ChildSearch {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<ChildSearch*>(parameter);
  if (GetDlgCtrlID(window) == search.id) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

struct ShowingSearch {
  DWORD processId;
  const std::string* text;
  HWND found = nullptr;
};

bool Shows(HWND window, const std::string& text) { return TextOf(window).find(text) != std::string::npos; }

BOOL CALLBACK MatchShowingChild(HWND child, LPARAM parameter) {
  auto& search = *reinterpret_cast<ShowingSearch*>(parameter);
  if (!Shows(child, *search.text)) return TRUE;
  search.found = child;
  return FALSE;
}

BOOL CALLBACK MatchShowing(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<ShowingSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window) || ClassOf(window) == kChooserClass) return TRUE;
  if (Shows(window, *search.text)) {
    search.found = window;
    return FALSE;
  }
  EnumChildWindows(window, MatchShowingChild, parameter);
  if (search.found == nullptr) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

HWND WaitForWindowShowing(DWORD processId, const std::string& text, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  ShowingSearch search{processId, &text};
  while (search.found == nullptr && GetTickCount() - start < timeoutMs) {
    EnumWindows(MatchShowing, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(50);
  }
  return search.found;
}

ChooserRun::ChooserRun(const std::string& argument, const std::string& exePath)
    : process_("\"" + exePath + "\" \"" + argument + "\"") {}

ChooserRun::~ChooserRun() {
  if (window_ != nullptr && IsWindow(window_)) CloseAndWait(5000);
}

HWND ChooserRun::WaitForWindow(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  WindowSearch search{process_.Id()};
  while (search.found == nullptr && GetTickCount() - start < timeoutMs) {
    EnumWindows(MatchChooser, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(20);
  }
  window_ = search.found;
  return window_;
}

std::optional<DWORD> ChooserRun::CloseAndWait(DWORD timeoutMs) {
  if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
  window_ = nullptr;
  return process_.Wait(timeoutMs);
}

HWND ChooserControl(HWND window, ChooserId id) {
  ChildSearch search{static_cast<int>(id)};
  EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

Bounds BoundsInClient(HWND window, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Extent ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

int Scaled(int value) { return ScaleToDpi(value, ScreenDpi()); }
Bounds Scaled(const Bounds& design) { return ScaleToDpi(design, ScreenDpi()); }

}  // namespace qv::test
