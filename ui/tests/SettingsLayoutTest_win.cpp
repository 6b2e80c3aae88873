// The settings window made in this process under Wine, in every language of the build: each
// control shows its catalogue text whole in its own place, inside its group and the window,
// with no control over another. A screenshot of each lands in <build>/screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/AnsiText_win.h"
#include "platform/Translate.h"
#include "platform/Window_win.h"
#include "tests/support/AppMode_win.h"
#include "tests/support/FixedSystemVersion.h"
#include "tests/support/Process_win.h"
#include "tests/support/Screenshot_win.h"
#include "ui/Contrast_win.h"
#include "ui/SettingsDialog_win.h"
#include "ui/TitleBar_win.h"

namespace qv::test {
namespace {

const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "pt_BR", "ru", "uk", "pl", "nl", "tr", "ja", "zh_CN", "ko"};

// Runs this thread's messages as the application's loop does for a dialog.
void Pump(DWORD ms, HWND dialog) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageA(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

std::string TextOf(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextA(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

// The text's extent in the control's own font, as the control draws it.
SIZE Extent(HWND control, const std::string& text) {
  const HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc, AnsiToWide(text).c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return {extent.right - extent.left, extent.bottom - extent.top};
}

RECT InParent(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool IsGroupBox(HWND control) { return (GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX; }
bool IsButtonClass(HWND control, LONG_PTR type) {
  char name[16] = "";
  GetClassNameA(control, name, sizeof name);
  return lstrcmpiA(name, "Button") == 0 && (GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK) == type;
}

// A control as the screen shows it, column by column: for each, how many of the rows between
// `top` and `bottom` differ from the colour at `face`.
std::vector<int> DrawnColumns(HWND control, POINT face, int top, int bottom) {
  RECT client;
  GetClientRect(control, &client);
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  const HDC screen = GetDC(nullptr);
  const COLORREF background = GetPixel(screen, origin.x + face.x, origin.y + face.y);
  std::vector<int> drawn(static_cast<size_t>(client.right), 0);
  for (int x = 0; x < client.right; ++x)
    for (int y = top; y < bottom; ++y)
      if (GetPixel(screen, origin.x + x, origin.y + y) != background) ++drawn[static_cast<size_t>(x)];
  ReleaseDC(nullptr, screen);
  return drawn;
}

// A caption cut at the control's edge is drawn up to it; a whole one ends short of it. A push
// button's frame (columns drawn in every row) is its edge.
bool CaptionReachesTheEdge(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  const int width = client.right, height = client.bottom;
  const bool push = IsButtonClass(control, BS_PUSHBUTTON) || IsButtonClass(control, BS_DEFPUSHBUTTON);
  const int top = push ? 3 : 0, bottom = push ? height - 3 : height;
  const std::vector<int> drawn = DrawnColumns(control, push ? POINT{width / 2, 3} : POINT{width - 1, 0}, top, bottom);
  const auto reaches = [&](int from, int step) {
    int x = from;
    if (push)
      while (x >= 0 && x < width && drawn[static_cast<size_t>(x)] == bottom - top) x += step;  // the frame
    for (int i = 0; i < 2; ++i, x += step)
      if (x >= 0 && x < width && drawn[static_cast<size_t>(x)] > 0) return true;
    return false;
  };
  return reaches(width - 1, -1) || (push && reaches(0, 1));
}

// What a label or a group's frame leaves for its caption.
int RoomForText(HWND control) {
  const RECT bounds = InParent(control);
  const int width = bounds.right - bounds.left;
  return IsGroupBox(control) ? width - 16 : width;
}

class SettingsLayout : public ::testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    TextDomain("");
    UseLanguage("");
  }
  std::unique_ptr<TfSettings> form_;
};

TEST_F(SettingsLayout, EveryLanguageShowsEachTextWholeInItsPlace) {
  const std::vector<const char*> captions = {
      "Quorvane settings", "&Torrent files", "&Magnet links", "When I open one:", "Ask me every time",
      "Play && Download with Zantrope", "Download with the client", "Download client:", "Another app...",
      "Opens them now:", "Open them with Quorvane", "OK", "Cancel", "&Apply"};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    UseLanguage(language);
    TextDomain("quorvane");
    if (std::string(language) != "en") {
      ASSERT_NE(Tr("Quorvane settings"), "Quorvane settings") << "no catalogue for " << language;
    }
    form_ = std::make_unique<TfSettings>();
    form_->Create();
    form_->Show();
    const HWND window = form_->Window();
    Pump(100, window);
    ASSERT_TRUE(IsWindowVisible(window));

    // No focus mark among the captions looked at: the focus on the list. Painted again as a
    // whole, as after a change of the app mode.
    SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, SettingsControlId(false, SettingsId::cmbClient))),
                 TRUE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(100, window);
    // Every caption is the catalogue's, every one shown somewhere.
    std::vector<std::string> shown{TextOf(window)};
    std::vector<HWND> controls;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      shown.push_back(TextOf(child));
      if (IsWindowVisible(child)) controls.push_back(child);
    }
    for (const char* caption : captions)
      EXPECT_NE(std::find(shown.begin(), shown.end(), Tr(caption)), shown.end()) << caption << " as " << Tr(caption);

    RECT client;
    GetClientRect(window, &client);
    for (const HWND a : controls) {
      const std::string text = TextOf(a);
      SCOPED_TRACE(text);
      const RECT bounds = InParent(a);
      EXPECT_TRUE(Inside(bounds, client)) << "outside the window";
      char name[16] = "";
      GetClassNameA(a, name, sizeof name);
      if (lstrcmpiA(name, "ComboBox") != 0 && !text.empty()) {
        EXPECT_LE(Extent(a, text).cy, bounds.bottom - bounds.top) << "cut below";
        if (IsButtonClass(a, BS_AUTORADIOBUTTON) || IsButtonClass(a, BS_PUSHBUTTON) || IsButtonClass(a, BS_DEFPUSHBUTTON)) {
          // As the screen shows it, disabled ones too.
          EXPECT_FALSE(CaptionReachesTheEdge(a)) << "drawn up to its edge: cut" << (IsWindowEnabled(a) ? "" : " (disabled)");
        } else if ((GetWindowLongPtrA(a, GWL_STYLE) & SS_ENDELLIPSIS) == 0 || IsGroupBox(a)) {
          // Labels and group captions in full; an owner's name may end in an ellipsis.
          EXPECT_LE(Extent(a, text).cx, RoomForText(a)) << "cut";
        }
      }
      for (const HWND b : controls) {
        if (a == b) continue;
        RECT overlap;
        const RECT other = InParent(b);
        if (IsGroupBox(a) || IsGroupBox(b)) {
          // A group holds its own kind's controls and meets no other.
          const HWND group = IsGroupBox(a) ? a : b, member = IsGroupBox(a) ? b : a;
          const bool same = GetDlgCtrlID(group) / 1000 == GetDlgCtrlID(member) / 1000;
          if (!IsGroupBox(member)) {
            EXPECT_EQ(Inside(InParent(member), InParent(group)), same) << TextOf(member) << " and group " << TextOf(group);
          } else {
            EXPECT_FALSE(IntersectRect(&overlap, &bounds, &other)) << "the groups overlap";
          }
          continue;
        }
        EXPECT_FALSE(IntersectRect(&overlap, &bounds, &other)) << "under " << TextOf(b);
      }
    }
    EXPECT_TRUE(SaveScreenshot(window, std::string("settings-") + language));
    form_.reset();
    Pump(50, nullptr);
  }
}

class RecordingTitleBar : public TitleBar {
 public:
  struct Request {
    HWND window;
    int attribute;
    bool dark;
    bool operator==(const Request&) const = default;
  };
  bool SetDarkTitleBar(HWND window, int attribute, bool dark) override {
    requests.push_back({window, attribute, dark});
    return true;
  }
  std::vector<Request> requests;
};

// The title bar goes dark with the app mode, as the chooser's does, and light again, in the
// open window; a light start asks for nothing.
TEST_F(SettingsLayout, TheTitleBarFollowsTheAppModeLive) {
  ScopedAppMode mode(true);
  UseWindowsVersion windows10({10, 0, 19045});
  RecordingTitleBar titleBar;
  TitleBarSeam::Override useRecorder(titleBar);
  RefreshPalette();
  form_ = std::make_unique<TfSettings>();
  form_->Create();
  form_->Show();
  const HWND window = form_->Window();
  Pump(50, window);
  EXPECT_TRUE(titleBar.requests.empty());
  for (const bool light : {false, true}) {
    ScopedAppMode::Set(light);
    SendMessageA(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ImmersiveColorSet"));
    Pump(50, window);
    ASSERT_FALSE(titleBar.requests.empty());
    EXPECT_EQ(titleBar.requests.back(), (RecordingTitleBar::Request{window, 20, !light}));
  }
  EXPECT_EQ(titleBar.requests.size(), 2u);
}

}  // namespace
}  // namespace qv::test
