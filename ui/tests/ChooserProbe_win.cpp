/*
 * Watches and questions a chooser that runs in another process. ChooserRun starts the program,
 * polls the top-level windows for the one that belongs to it, and closes it again. What the window
 * shows is learned by a round trip: DescribeControls sends a registered message carrying the
 * handle of a hidden receiver window, and the chooser's WM_COPYDATA reply is decoded into control
 * descriptions. The lookups by id, by focus and by screen position build on that and ask afresh at
 * each call, so they need a window that is already found and still open.
 */
#include "ui/tests/ChooserProbe_win.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

// Passed through EnumWindows as its LPARAM: the process to look for goes in, the window comes out,
// and found stays null while nothing matches.
struct WindowSearch {
  DWORD processId;
  HWND found = nullptr;
};

// The zeroed buffer gives an empty name if the window has gone since it was enumerated.
std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK MatchChooser(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The process is compared because another chooser may be open; a window not yet shown is passed
  // over, so the caller polls on until it is visible.
  if (owner == search.processId && IsWindowVisible(window) && ClassOf(window) == kChooserClass) {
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

// Borrows the text, which has to outlive the enumeration.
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
  // The chooser itself is left out, so the same text in its own window does not count as a match.
  if (owner != search.processId || !IsWindowVisible(window) || ClassOf(window) == kChooserClass) return TRUE;
  if (Shows(window, *search.text)) {
    search.found = window;
    return FALSE;
  }
  // The child callback shares this search and puts the child into found; below, that is replaced
  // by the top-level window the caller wants.
  EnumChildWindows(window, MatchShowingChild, parameter);
  if (search.found == nullptr) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

HWND WaitForWindowShowing(DWORD processId, const std::string& text, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  ShowingSearch search{processId, &text};
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // A timeout of 0 returns null without a look.
  while (search.found == nullptr && GetTickCount() - start < timeoutMs) {
    EnumWindows(MatchShowing, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(50);
  }
  return search.found;
}

// Both parts are quoted, so that spaces in a path do not split it.
ChooserRun::ChooserRun(const std::string& argument, const std::string& exePath)
    : process_("\"" + exePath + "\" \"" + argument + "\"") {}

// Closes a chooser that a test left open, for instance after a failed assertion; after
// CloseAndWait the handle is null and nothing is done.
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
  // Posted, not sent: the call returns at once and the time limit applies to the wait for the
  // process.
  if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
  // Forgotten, so that a later call or the destructor posts no second WM_CLOSE.
  window_ = nullptr;
  return process_.Wait(timeoutMs);
}

namespace {

// A message-only window that receives the chooser's description.
class DescriptionReceiver {
 public:
  DescriptionReceiver() {
    // Registered once per process, as a second registration under the same name would fail; later
    // receivers reuse the atom.
    static const ATOM windowClass = [] {
      WNDCLASSA info{};
      info.lpfnWndProc = Receive;
      info.hInstance = GetModuleHandleA(nullptr);
      info.lpszClassName = "QvTestDescriptionReceiver";
      return RegisterClassA(&info);
    }();
    window_ = CreateWindowExA(0, MAKEINTATOM(windowClass), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~DescriptionReceiver() { DestroyWindow(window_); }
  // The window keeps this object's address for Receive, so a copy would share a window that points
  // at the other object.
  DescriptionReceiver(const DescriptionReceiver&) = delete;
  DescriptionReceiver& operator=(const DescriptionReceiver&) = delete;

  HWND Window() const { return window_; }
  const std::optional<std::string>& Received() const { return received_; }

 private:
  static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
      auto* self = reinterpret_cast<DescriptionReceiver*>(GetWindowLongPtrA(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (self == nullptr || data->dwData != kControlsCopyDataTag) return FALSE;
      // The data is valid only while the message is handled, hence the copy, taken by length and
      // not up to a zero byte.
      self->received_ = std::string(static_cast<const char*>(data->lpData), data->cbData);
      return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::optional<std::string> received_;
};

}  // namespace

std::vector<ControlDescription> DescribeControls(HWND window) {
  static const UINT describe = RegisterWindowMessageA(kDescribeControlsMessage);
  DescriptionReceiver receiver;
  // The chooser does not wait for an asker that looks hung (no messages taken for five
  // seconds): this thread takes its messages first, as a responsive program does.
  MSG pending;
  PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE);
  DWORD_PTR answer = 0;
  // SMTO_NORMAL lets this thread handle messages sent to it while it waits, so the reply reaches
  // Receive inside this call.
  SendMessageTimeoutA(window, describe, reinterpret_cast<WPARAM>(receiver.Window()), 0, SMTO_NORMAL, 20000, &answer);
  if (!receiver.Received()) return {};
  return DecodeControls(*receiver.Received());
}

// An id that is not described, or no reply, gives a default description.
ControlDescription DescribeControl(HWND window, ChooserId id) {
  for (ControlDescription& control : DescribeControls(window))
    if (control.id == static_cast<int>(id)) return control;
  return {};
}

int FocusedControl(HWND window) {
  for (const ControlDescription& control : DescribeControls(window))
    if (control.focused) return control.id;
  return 0;
}

int ControlAt(HWND window, POINT inClient) {
  static const UINT controlAt = RegisterWindowMessageA(kControlAtMessage);
  DWORD_PTR answer = 0;
  // The point travels as two 16-bit halves, x in the low one: (300, 20) becomes 0x0014012C.
  SendMessageTimeoutA(window, controlAt, 0, MAKELPARAM(inClient.x, inClient.y), SMTO_NORMAL, 20000, &answer);
  return static_cast<int>(answer);
}

RECT ScreenBounds(HWND window, ChooserId id) {
  const Bounds bounds = DescribeControl(window, id).bounds;
  RECT rect{bounds.left, bounds.top, bounds.Right(), bounds.Bottom()};
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

POINT ScreenCentre(HWND window, ChooserId id) {
  const RECT rect = ScreenBounds(window, id);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

Extent ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

void SaveClientScreenshot(HWND window, const std::string& name) {
  std::string unixDir = BuildDir() + "screenshots";
  ASSERT_EQ(unixDir.rfind("Z:", 0), 0u) << "the build folder is not on Wine's drive Z:";
  // Wine's Z: is the Unix root, so without the drive and with slashes turned, Z:\build becomes
  // /build.
  unixDir = unixDir.substr(2);
  std::replace(unixDir.begin(), unixDir.end(), '\\', '/');
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Width, height and offset on the screen: a 400 by 300 client area at (50, 60) gives
  // 400x300+50+60.
  const std::string crop = std::to_string(client.right) + "x" + std::to_string(client.bottom) + "+" +
                           std::to_string(origin.x) + "+" + std::to_string(origin.y);
  const std::string target = unixDir + "/" + name + ".png";
  const std::wstring windowsTarget = Wide("Z:" + target);
  // An earlier picture has to go first, since the file's presence is what tells the loop below
  // that the new one is ready.
  DeleteFileW(windowsTarget.c_str());
  // Wine starts the Unix tool without waiting for it: written under another name, then renamed.
  RunAndWait("/bin/sh -c \"mkdir -p '" + unixDir + "' && /usr/bin/import -window root -crop " + crop +
             " +repage '" + target + ".part.png' && mv '" + target + ".part.png' '" + target + "'\"");
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(windowsTarget.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 15000) Sleep(50);
  EXPECT_NE(GetFileAttributesW(windowsTarget.c_str()), INVALID_FILE_ATTRIBUTES) << target;
}

int Scaled(int value) { return ScaleToDpi(value, ScreenDpi()); }
Bounds Scaled(const Bounds& design) { return ScaleToDpi(design, ScreenDpi()); }

}  // namespace qv::test
