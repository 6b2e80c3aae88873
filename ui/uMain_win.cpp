// The chooser window: creation, start-up (FormCreate), the download client's caption, and
// what the actions see of the window.
#include "ui/uMain_win.h"

#include <utility>
#include <windowsx.h>

#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "link/TorrentFile.h"
#include "platform/Desktop.h"
#include "platform/NumberText_win.h"
#include "platform/Shell.h"
#include "platform/Translate.h"
#include "platform/TranslateWindow_win.h"
#include "platform/Window_win.h"
#include "ui/ChooserStartup.h"
#include "ui/ClientMenu_win.h"
#include "ui/ProgramDialog_win.h"
#include "ui/Contrast_win.h"
#include "ui/WindowPlacement.h"

namespace qv {

std::string TorrentParam;
bool IsMagnet = false;
TfMain* fMain = nullptr;

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;

LabelStyle Text(TextAlign align, TextRole role, bool autoSize) {
  LabelStyle style;
  style.align = align;
  style.role = role;
  style.autoSize = autoSize;
  return style;
}

// Labels that show parsed names or a program's description: an ampersand in them is text.
LabelStyle DataText(TextAlign align, TextRole role, bool autoSize) {
  LabelStyle style = Text(align, role, autoSize);
  style.showAccelChar = false;
  return style;
}

LabelStyle NameStyle() {
  LabelStyle style = DataText(TextAlign::Centre, TextRole::Text, false);
  style.wordWrap = true;
  style.centreVertically = true;
  return style;
}

LabelStyle IconStyle(Glyph glyph, TextRole role) {
  LabelStyle style = Text(TextAlign::Left, role, true);
  style.glyph = glyph;
  return style;
}

std::string FirstArgument() { return __argc > 1 ? __argv[1] : ""; }

}  // namespace

TfMain::TfMain(std::string unstartedProgram)
    : lName("lName", NameStyle()),
      lSite("lSite", DataText(TextAlign::Centre, TextRole::Link, false)),
      lBy("lBy", DataText(TextAlign::Right, TextRole::GrayText, false)),
      lTags("lTags", DataText(TextAlign::Left, TextRole::GrayText, true)),
      lTranslateTo("lTranslateTo", Text(TextAlign::Right, TextRole::Link, true)),
      lUnstarted("lUnstarted", DataText(TextAlign::Left, TextRole::Text, false)),
      lSize("lSize", DataText(TextAlign::Centre, TextRole::GrayText, false)),
      pPlay("pPlay"),
      Label1("Label1", IconStyle(Glyph::PlayTriangle, TextRole::PlayGlyph)),
      lPlay("lPlay", Text(TextAlign::Left, TextRole::PanelText, true)),
      lPlayBy("lPlayBy", Text(TextAlign::Left, TextRole::PanelGrayText, true)),
      pDownload("pDownload"),
      Label4("Label4", IconStyle(Glyph::DownloadArrow, TextRole::DownloadGlyph)),
      lDownload("lDownload", Text(TextAlign::Left, TextRole::PanelText, true)),
      lDownloadBy("lDownloadBy", DataText(TextAlign::Left, TextRole::PanelGrayText, true)),
      lAnotherApp("lAnotherApp", Text(TextAlign::Left, TextRole::PanelGrayText, true)),
      bSelectApp("bSelectApp", ButtonKind::Push),
      cbRemember("cbRemember", ButtonKind::CheckBox),
      bCancel("bCancel", ButtonKind::Push),
      FUnstartedProgram(std::move(unstartedProgram)),
      actions_(*this) {
  pPlay.onMouseDown = [this] { lPlayMouseDown(pPlay); };
  pPlay.onMouseUp = [this] { lRunPlayMouseUp(); };
  pDownload.onMouseDown = [this] { lPlayMouseDown(pDownload); };
  pDownload.onMouseUp = [this] { sDownloadMouseUp(); };
  bSelectApp.onClick = [this] { bSelectAppClick(); };
  bCancel.onClick = [this] { bCancelClick(); };
  lSite.onClick = [this] { lSiteClick(); };
  lTranslateTo.onClick = [this] { lTranslateToClick(); };
  for (TLabel* link : {&lSite, &lTranslateTo}) {
    link->onMouseEnter = [this, link] { lTranslateToMouseEnter(*link); };
    link->onMouseLeave = [this, link] { lTranslateToMouseLeave(*link); };
  }
  lTranslateTo.cursor = IDC_HELP;
  cbRemember.onClick = [this] { NotifyAccessible(EVENT_OBJECT_STATECHANGE, ChildOf(ChooserControl::cbRemember)); };
}

TfMain::~TfMain() {
  if (fMain == this) fMain = nullptr;
  accessible_.Disconnect();
  if (Window() != nullptr) DestroyWindow(Window());
}

// The outer size of the window at a DPI: the design client area, scaled.
SIZE TfMain::FrameSize(int dpi) const {
  const Extent client = DesignClient(dpi);
  return WindowSizeForClient({client.width, client.height}, kFormStyle, kFormExStyle, dpi);
}

RECT TfMain::FrameInWorkArea(int dpi) const {
  const SIZE size = FrameSize(dpi);
  const ScreenRect frame = CentreInWorkArea({size.cx, size.cy}, workArea_);
  return {frame.left, frame.top, frame.right, frame.bottom};
}

void TfMain::Create() {
  layingOut_ = true;  // placed once, at the end
  // Where the user is: read before this program has a window of its own in front.
  Desktop& desktop = DesktopSeam::Get();
  const WindowPlace place =
      PlaceWhereTheUserIs(desktop.Monitors(), desktop.ForegroundWindowFrame(), desktop.PointerPosition(), [this](int dpi) {
        const SIZE size = FrameSize(dpi);
        return Extent{size.cx, size.cy};
      });
  workArea_ = place.workArea;
  dpi_ = place.dpi;
  // The task-bar button goes to the same monitor, for task bars on every monitor.
  const HWND owner = TApplication::Instance().Handle(
      {(workArea_.left + workArea_.right) / 2, (workArea_.top + workArea_.bottom) / 2});
  CreateHandle({kChooserClass.data(), 0, IDC_ARROW}, kFormExStyle, kFormStyle,
               TrMark("Please select an action for the torrent file"), FrameInWorkArea(dpi_), owner);
  // The system has the last word on the window's DPI.
  const int dpi = WindowDpi(Window());
  const bool otherDpi = dpi != dpi_;
  dpi_ = dpi;
  icons_.Apply(Window(), dpi_);
  CreateControls();
  CreateFonts();
  // The colours as the system stands now, the title bar's among them, before the first paint.
  RefreshPalette();
  ApplyTitleBarMode();
  try {
    FormCreate();
  } catch (...) {
    // The start-up ends at the failing step; the window opens with what it has.
    TApplication::Instance().HandleException(std::current_exception());
  }
  if (otherDpi) {
    const RECT frame = FrameInWorkArea(dpi_);
    SetWindowPos(Window(), nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  layingOut_ = false;
  LayOut();
}

void TfMain::Show() {
  // Focus cues hidden until the keyboard is used, unless the system always shows them.
  SendMessageA(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS), 0);
  ShowWindow(Window(), SW_SHOWNORMAL);
  // In front of the window the link came from. Where the system refuses (the user went on
  // working elsewhere), the task-bar button flashes until the user comes, rather than the
  // window waiting unseen behind others.
  if (!DesktopSeam::Get().TakeForeground(Window())) {
    DesktopSeam::Get().FlashTaskbarButton(TApplication::Instance().Handle(), true);
    flashing_ = true;
  }
  SetFocus(Window());
  UpdateWindow(Window());
}

void TfMain::FormCreate() {
  TranslateWindow(Window());
  qv::TorrentParam = FirstArgument();
  qv::IsMagnet = IsMagnetURI(qv::TorrentParam);
  // What the torrent file holds, read before the window shows: its own name, size and files.
  std::optional<TorrentSummary> contents;
  if (!qv::IsMagnet) contents = ReadTorrentFile(qv::TorrentParam);
  // A setting that cannot be read is said once; the window still opens whole, with no client.
  SetDownloadHandler(OfferedDownloadClient(qv::IsMagnet, ExeName(), [](std::exception_ptr error) {
    TApplication::Instance().ShowException(error);
  }));
  if (!FUnstartedProgram.empty()) {
    // Named as the clients are; a program that is gone by its file name.
    std::string name;
    GetExeDescription(FUnstartedProgram, name);
    lUnstarted.SetCaption(FillIn(Tr("%s could not be started: choose again."), {name}));
    lUnstarted.SetVisible(true);
  }
  const ShownName shown = ChooserShownName(qv::TorrentParam, qv::IsMagnet, contents);
  FTorrentName = shown.source;
  lName.SetCaption(shown.cleanName);
  TApplication::Instance().SetTitle(shown.title);
  lTags.SetCaption(shown.tags);
  lBy.SetCaption(shown.year);
  lSite.SetCaption(shown.site);
  const SizeLine size = ChooserSizeLine(qv::TorrentParam, qv::IsMagnet, contents, FormatByteSize, FormatCount);
  lSize.SetRole(size.warning ? TextRole::Warning : TextRole::GrayText);
  lSize.SetCaption(size.text);
  lSize.SetVisible(!size.text.empty());
  // Play stays there for the user who wants it; the focus goes where the choice is.
  if (NothingToPlay(contents)) lPlayBy.SetCaption(Tr("nothing to play in this torrent"));
  SetFocusedControl(InitialFocus(contents));
  lTranslateTo.SetVisible(ShowTranslateLink(GetTranslationProperty("POT-Creation-Date"), GetCurrentLanguage()));
}

void TfMain::SetDownloadHandler(const std::string& path) {
  FDownloadHandler = path;
  if (FByPrefix.empty()) FByPrefix = lDownloadBy.Caption();
  std::string clientName;
  if (FileExists(path))
    GetExeDescription(path, clientName);
  else
    clientName = lAnotherApp.Caption();
  lDownloadBy.SetCaption(DownloadByCaption(FByPrefix, clientName));
}

// --- what the actions see ---------------------------------------------------------------

std::string TfMain::TorrentParam() const { return qv::TorrentParam; }
bool TfMain::IsMagnet() const { return qv::IsMagnet; }
std::string TfMain::ExeName() const { return TApplication::Instance().ExeName(); }

bool TfMain::RememberChecked() const { return cbRemember.Checked(); }

ChooserControl TfMain::FocusedControl() const {
  return GetFocus() == Window() ? focused_ : ChooserControl::None;
}

void TfMain::FocusControl(ChooserControl control) {
  if (control == ChooserControl::None) return;
  SetFocusedControl(control);
  SetFocus(Window());
}

void TfMain::Repaint(ChooserControl control) {
  if (control == ChooserControl::None) return;
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool TfMain::PanelPressed(ChooserControl panel) const {
  if (panel == ChooserControl::pPlay) return pPlay.Pressed();
  if (panel == ChooserControl::pDownload) return pDownload.Pressed();
  return false;
}

void TfMain::SetPanelPressed(ChooserControl panel, bool pressed) {
  if (PanelPressed(panel) == pressed) return;
  if (panel == ChooserControl::pPlay) pPlay.SetPressed(pressed);
  if (panel == ChooserControl::pDownload) pDownload.SetPressed(pressed);
  NotifyAccessible(EVENT_OBJECT_STATECHANGE, ChildOf(panel));
}

std::optional<std::string> TfMain::RunOpenDialog(const std::string& fileName) { return PickProgram(Window(), fileName); }

void TfMain::ShowLaunchError(const std::string& message) {
  MessageBoxA(Window(), message.c_str(), Tr("Error").c_str(), MB_OK | MB_ICONERROR);
}

void TfMain::ShowRefusedClient(const std::string& message) {
  MessageBoxA(Window(), message.c_str(), Tr("Select the download client").c_str(), MB_OK | MB_ICONWARNING);
}

void TfMain::Close() { SendMessageA(Window(), WM_CLOSE, 0, 0); }

// --- handlers that route to the actions -----------------------------------------------------

namespace {
ChooserControl PanelId(const TfMain& form, const TPanel& panel) {
  return &panel == &form.pPlay ? ChooserControl::pPlay : ChooserControl::pDownload;
}
}  // namespace

void TfMain::lPlayMouseDown(TPanel& panel) { actions_.lPlayMouseDown(PanelId(*this, panel)); }
void TfMain::lPlayMouseUp(TPanel& panel) { actions_.lPlayMouseUp(PanelId(*this, panel)); }
void TfMain::lRunPlayMouseUp() { actions_.lRunPlayMouseUp(); }
void TfMain::sDownloadMouseUp() { actions_.sDownloadMouseUp(); }
void TfMain::bSelectAppClick() { actions_.bSelectAppClick(); }
void TfMain::bCancelClick() { actions_.bCancelClick(); }
void TfMain::lSiteClick() { actions_.lSiteClick(); }
void TfMain::lTranslateToClick() { actions_.lTranslateToClick(); }
void TfMain::FormKeyDown(WPARAM key) { actions_.FormKeyDown(static_cast<unsigned>(key)); }
void TfMain::FormKeyUp(WPARAM key) { actions_.FormKeyUp(static_cast<unsigned>(key)); }
void TfMain::FormSysKeyDown(WPARAM key) { actions_.FormSysKeyDown(static_cast<unsigned>(key)); }

void TfMain::pPlayEnter() { pPlay.SetOutlineDotted(true); }
void TfMain::pPlayExit() { pPlay.SetOutlineDotted(false); }
void TfMain::pDownloadEnter() { pDownload.SetOutlineDotted(true); }
void TfMain::pDownloadExit() { pDownload.SetOutlineDotted(false); }

void TfMain::LabelChanged(TLabel& label) {
  // The site and the year limit the tags beside them; the size line takes the name's last row.
  if (label.Style().autoSize || &label == &lTranslateTo || &label == &lSite || &label == &lBy || &label == &lSize)
    LayOut();
  NotifyAccessible(EVENT_OBJECT_NAMECHANGE, ChildShowing(label));
}

// A hidden window is painted whole when it shows: nothing to mark before (each mark is a
// request to the system, and the start-up would make dozens).
void TfMain::Invalidate(const RECT* area) {
  if (Window() != nullptr && IsWindowVisible(Window())) InvalidateRect(Window(), area, FALSE);
}

void TfMain::InvalidateArea(const RECT& area) { Invalidate(&area); }
void TfMain::InvalidateAll() { Invalidate(nullptr); }

LRESULT TfMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      // The icons before the system makes the window's frame: set later, they would be
      // handed to the window system a second time.
      icons_.Apply(Window(), WindowDpi(Window()));
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintWindow();
      return 0;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(Window(), &client);
      PaintContent(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_SIZE:
      // Showing the window reports the size it already has: nothing to place again.
      if (LOWORD(lParam) == laidOutClient_.cx && HIWORD(lParam) == laidOutClient_.cy) return 0;
      LayOut();
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (GetWindowLongA(Window(), GWL_STYLE) & WS_VSCROLL)
        ScrollTo(scrollY_ - GET_WHEEL_DELTA_WPARAM(wParam) * ScaleToDpi(3 * 8, dpi_) / WHEEL_DELTA, scrollX_);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      OnPointerDown(at, message == WM_LBUTTONDOWN);
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      OnPointerUp(at, message == WM_LBUTTONUP);
      return message == WM_XBUTTONUP ? TRUE : 0;
    case WM_MOUSEMOVE:
      OnPointerMove(at);
      return 0;
    case WM_MOUSELEAVE:
      OnPointerLeave();
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureLost();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && SetPointerCursor()) return TRUE;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      ButtonKey(message, wParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FocusChanged();
      return 0;
    case WM_QV_PRETRANSLATE:
      return PreTranslate(*reinterpret_cast<MSG*>(lParam));
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_ACTIVATEAPP:
      // The user brought the program to the front: the task-bar button has done its job.
      if (wParam && flashing_) {
        flashing_ = false;
        DesktopSeam::Get().FlashTaskbarButton(TApplication::Instance().Handle(), false);
      }
      return 0;
    case WM_THEMECHANGED:
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      // High contrast on or off, another visual style, other system colours.
      ReadContrast();
      TButton::ThemeChanged();
      InvalidateAll();
      return 0;
    case WM_CHANGEUISTATE:
      // A top-level window applies the change to itself.
      SendMessageA(Window(), WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    case WM_UPDATEUISTATE:
      UpdateFocusCues(LOWORD(wParam), HIWORD(wParam));
      DefaultHandling(message, wParam, lParam);
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // The icons of the client menu (ui/ClientMenu_win.h).
      if (const std::optional<LRESULT> answer = ClientMenuOwnerMessage(message, lParam)) return *answer;
      break;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT answer = accessible_.Answer(wParam)) return answer;
      }
      break;
    case WM_TIMER:
      if (wParam == kTipShowTimer) ShowRememberTip();
      if (wParam == kTipHideTimer) HideRememberTip();
      return 0;
    case 0x02E0: {  // WM_DPICHANGED
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<RECT*>(lParam));
      return 0;
    }
    case WM_DESTROY:
      // Readers that still hold the accessible object get an error, not a dead window.
      accessible_.Disconnect();
      HideRememberTip();
      PostQuitMessage(0);
      return 0;
  }
  if (message == DefaultActionMessage()) {
    RunDefaultAction(static_cast<int>(wParam));
    return 0;
  }
  if (message == DescribeControlsMessage()) return DescribeControls(reinterpret_cast<HWND>(wParam));
  if (message == ControlAtMessage()) return ControlAt(at);
  return TWindowBase::HandleMessage(message, wParam, lParam);
}

}  // namespace qv
