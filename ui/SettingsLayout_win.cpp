// The settings window's fonts, layout and colours. Every control is measured in the user's
// language at the window's DPI and the window takes the size its texts need: a translation
// is never cut. Colours come from the chooser's palette where the controls take them.
#include <algorithm>

#include "platform/AnsiText_win.h"
#include "platform/Desktop.h"
#include "platform/Font_win.h"
#include "platform/SystemFunction_win.h"
#include "platform/WindowBase_win.h"
#include "platform/WindowsVersion.h"
#include "ui/Contrast_win.h"
#include "ui/SettingsDialog_win.h"
#include "ui/TitleBar_win.h"
#include "ui/WindowPlacement.h"

namespace qv {
namespace {

// Lengths of the 96-DPI design.
constexpr int kMargin = 11;           // window edge to the groups, and between them
constexpr int kGroupPadding = 10;     // inside a group box
constexpr int kColumnGap = 12;        // between a label and its controls
constexpr int kControlGap = 6;        // between controls on one row
constexpr int kRowGap = 8;            // between the rows of a group
constexpr int kRadioGap = 3;          // between the choices
constexpr int kButtonHeight = 23;
constexpr int kButtonWidth = 75;      // at least
constexpr int kButtonPadding = 10;    // on each side of a button's caption
constexpr int kListWidth = 200;       // at least, for the clients' names
constexpr int kOwnerWidth = 180;      // at least; longer names end in an ellipsis
constexpr int kOwnerMaxWidth = 260;
constexpr int kListHeight = 160;      // the open list below the client field
constexpr int kFontHeight = 12;       // the message font's 9 points

// The dialog does its own DPI changes: the system's scaling of dialogs would stretch what was
// measured.
void KeepSystemFromScaling(HWND window) {
  using SetBehavior = BOOL(WINAPI*)(HWND, int, int);
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  if (const auto set = reinterpret_cast<SetBehavior>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetDialogDpiChangeBehavior"))))
    set(window, kDisableAll, kDisableAll);
}

void Place(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int TfSettings::Scaled(int length) const { return MulDiv(length, dpi_, 96); }

void TfSettings::CreateFonts() {
  KeepSystemFromScaling(window_);
  font_ = CreateUiFont({"", kFontHeight}, dpi_);
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
}

// The text's extent in the window's font, an access key marker not counted; the height of a
// line when empty. In 16 bits: the 8-bit drawing calls read the font's code page, not the
// program's.
SIZE TfSettings::MeasureText(const std::string& text) const {
  const HDC dc = GetDC(window_);
  const HGDIOBJ previous = SelectObject(dc, font_.Get());
  RECT extent{0, 0, 0, 0};
  const std::wstring wide = AnsiToWide(text);
  DrawTextW(dc, wide.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  return {text.empty() ? 0 : extent.right - extent.left, std::max<LONG>(extent.bottom - extent.top, metrics.tmHeight)};
}

SIZE TfSettings::TextSize(HWND control) const {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextA(control, text.data(), static_cast<int>(text.size())))));
  return MeasureText(text);
}

void TfSettings::LayOut() {
  const int textHeight = TextSize(bOk_).cy;
  const int box = SystemMetricForDpi(SM_CXMENUCHECK, dpi_);
  const int radioHeight = std::max(textHeight, box) + Scaled(2);
  const int buttonHeight = std::max(Scaled(kButtonHeight), textHeight + Scaled(8));
  const auto buttonWidth = [&](HWND button) {
    return std::max(Scaled(kButtonWidth), static_cast<int>(TextSize(button).cx) + 2 * Scaled(kButtonPadding));
  };
  // The client field's own height, which the system gives it for the font.
  RECT field;
  GetWindowRect(kinds_[0].Item(SettingsId::cmbClient), &field);
  const int fieldHeight = field.bottom - field.top;
  const int rowHeight = std::max(fieldHeight, buttonHeight);

  // The columns, wide enough for both kinds, so that the two groups line up.
  int labels = 0, choices = 0, owner = Scaled(kOwnerWidth), anotherApp = 0, takeOver = 0, list = Scaled(kListWidth);
  for (const Kind& kind : kinds_) {
    for (const SettingsId label : {SettingsId::lWhenOpen, SettingsId::lClient, SettingsId::lOwnerCaption})
      labels = std::max(labels, static_cast<int>(TextSize(kind.Item(label)).cx));
    for (const SettingsId radio : {SettingsId::rbAsk, SettingsId::rbPlay, SettingsId::rbDownload})
      choices = std::max(choices, static_cast<int>(TextSize(kind.Item(radio)).cx) + box + Scaled(8));
    owner = std::max(owner, std::min(Scaled(kOwnerMaxWidth), static_cast<int>(TextSize(kind.Item(SettingsId::lOwner)).cx)));
    anotherApp = std::max(anotherApp, buttonWidth(kind.Item(SettingsId::bAnotherApp)));
    takeOver = std::max(takeOver, buttonWidth(kind.Item(SettingsId::bTakeOver)));
    // The names as the list shows them, with room for its drop-down button.
    for (const DownloadClient& client : kind.listed)
      list = std::max(list, static_cast<int>(MeasureText(client.name).cx) + SystemMetricForDpi(SM_CXVSCROLL, dpi_) + Scaled(8));
  }
  list = std::min(list, Scaled(2 * kListWidth));
  const int controls = std::max({choices, list + Scaled(kControlGap) + anotherApp, owner + Scaled(kControlGap) + takeOver});
  const int groupWidth = 2 * Scaled(kGroupPadding) + labels + Scaled(kColumnGap) + controls;

  int y = Scaled(kMargin);
  const int left = Scaled(kMargin);
  const int inner = left + Scaled(kGroupPadding);
  const int controlsLeft = inner + labels + Scaled(kColumnGap);
  for (const Kind& kind : kinds_) {
    const int groupTop = y;
    y += textHeight + Scaled(kGroupPadding) / 2;
    Place(kind.Item(SettingsId::lWhenOpen), inner, y + (radioHeight - textHeight) / 2, labels, textHeight);
    for (const SettingsId radio : {SettingsId::rbAsk, SettingsId::rbPlay, SettingsId::rbDownload}) {
      Place(kind.Item(radio), controlsLeft, y, choices, radioHeight);
      y += radioHeight + Scaled(kRadioGap);
    }
    y += Scaled(kRowGap) - Scaled(kRadioGap);
    Place(kind.Item(SettingsId::lClient), inner, y + (rowHeight - textHeight) / 2, labels, textHeight);
    Place(kind.Item(SettingsId::cmbClient), controlsLeft, y + (rowHeight - fieldHeight) / 2, list,
          fieldHeight + Scaled(kListHeight));
    Place(kind.Item(SettingsId::bAnotherApp), controlsLeft + list + Scaled(kControlGap), y + (rowHeight - buttonHeight) / 2,
          anotherApp, buttonHeight);
    y += rowHeight + Scaled(kRowGap);
    Place(kind.Item(SettingsId::lOwnerCaption), inner, y + (rowHeight - textHeight) / 2, labels, textHeight);
    Place(kind.Item(SettingsId::lOwner), controlsLeft, y + (rowHeight - textHeight) / 2, owner, textHeight);
    Place(kind.Item(SettingsId::bTakeOver), controlsLeft + owner + Scaled(kControlGap), y + (rowHeight - buttonHeight) / 2,
          takeOver, buttonHeight);
    y += rowHeight + Scaled(kGroupPadding);
    Place(kind.Item(SettingsId::gbKind), left, groupTop, groupWidth, y - groupTop);
    y += Scaled(kMargin);
  }

  // OK, Cancel and Apply at the bottom right, one width for all three.
  const int commandWidth = std::max({buttonWidth(bOk_), buttonWidth(bCancel_), buttonWidth(bApply_)});
  const int clientWidth = std::max(left + groupWidth + Scaled(kMargin), 3 * commandWidth + 2 * Scaled(kControlGap) + 2 * left);
  int x = clientWidth - left - commandWidth;
  for (HWND button : {bApply_, bCancel_, bOk_}) {
    Place(button, x, y, commandWidth, buttonHeight);
    x -= commandWidth + Scaled(kControlGap);
  }
  const int clientHeight = y + buttonHeight + Scaled(kMargin);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE));
  const SIZE frame = WindowSizeForClient({clientWidth, clientHeight}, style, exStyle, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred on the monitor the user works on, as the chooser opens.
void TfSettings::PlaceWhereTheUserIs() {
  RECT frame;
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  Desktop& desktop = DesktopSeam::Get();
  const WindowPlace place = qv::PlaceWhereTheUserIs(
      desktop.Monitors(), desktop.ForegroundWindowFrame(), desktop.PointerPosition(),
      [&](int dpi) { return Extent{MulDiv(width, dpi, dpi_), MulDiv(height, dpi, dpi_)}; });
  SetWindowPos(window_, nullptr, place.frame.left, place.frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfSettings::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  icons_.Apply(window_, dpi_);
  CreateFonts();
  LayOut();
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- colours --------------------------------------------------------------------------------

void TfSettings::ApplyPalette() {
  const Palette& palette = CurrentPalette();
  background_.Reset(CreateSolidBrush(ToColorRef(palette.backgroundTop)));
  field_.Reset(CreateSolidBrush(ToColorRef(palette.panel)));
  ApplyControlThemes(palette.mode == ColourMode::Dark);
  ApplyTitleBarMode();
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The palette's colours where the controls ask for them: the window and its texts on the
// window's colour, the client list on the panels' colour.
INT_PTR TfSettings::ControlColours(UINT message, HDC dc, HWND) {
  const Palette& palette = CurrentPalette();
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, ToColorRef(field ? palette.panelText : palette.text));
  SetBkColor(dc, ToColorRef(field ? palette.panel : palette.backgroundTop));
  return reinterpret_cast<INT_PTR>(field ? field_.Get() : background_.Get());
}

// A dark title bar goes with the dark palette, as the chooser's; light asks for nothing more
// unless it undoes a dark one.
void TfSettings::ApplyTitleBarMode() {
  const bool dark = CurrentPalette().mode == ColourMode::Dark;
  if (!dark && !darkTitleBar_) return;
  const int attribute = DarkTitleBarAttribute(CurrentWindowsVersion());
  if (attribute == 0) return;
  TitleBarSeam::Get().SetDarkTitleBar(window_, attribute, dark);
  darkTitleBar_ = dark;
}

// In the visual styles, choices and group captions take their text colour from the style,
// which is dark: on the dark palette they go without the style, so that they draw in the
// palette's colours, and the buttons and lists take the system's dark style where it has one.
void TfSettings::ApplyControlThemes(bool dark) {
  if (dark == darkControls_) return;
  using SetTheme = HRESULT WINAPI(HWND, LPCWSTR, LPCWSTR);
  SetTheme* setTheme = nullptr;
  try {
    static SetTheme* const loaded = SystemFunction<SetTheme>("uxtheme.dll", "SetWindowTheme");
    setTheme = loaded;
  } catch (const std::exception&) {
    return;  // no visual styles: the controls take the palette's colours as they are
  }
  darkControls_ = dark;
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char className[32] = "";
    GetClassNameA(child, className, sizeof className);
    const LONG_PTR type = GetWindowLongPtrA(child, GWL_STYLE) & BS_TYPEMASK;
    const bool button = lstrcmpiA(className, "Button") == 0;
    const bool choice = button && (type == BS_AUTORADIOBUTTON || type == BS_GROUPBOX);
    if (!dark)
      setTheme(child, nullptr, nullptr);
    else if (choice)
      setTheme(child, L"", L"");
    else if (button)
      setTheme(child, L"DarkMode_Explorer", nullptr);
    else if (lstrcmpiA(className, "ComboBox") == 0)
      setTheme(child, L"DarkMode_CFD", nullptr);
  }
}

}  // namespace qv
