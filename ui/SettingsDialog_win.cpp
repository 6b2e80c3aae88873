// The settings window: its controls, what they show of each kind, and what they do.
#include "ui/SettingsDialog_win.h"

#include <algorithm>

#include "ui/DefaultAppsOffer.h"
#include "assoc/AssocExt.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"
#include "platform/Translate.h"
#include "platform/TranslateWindow_win.h"
#include "platform/Window_win.h"
#include "platform/WindowBase_win.h"
#include "ui/ChooserActions.h"
#include "ui/Contrast_win.h"
#include "ui/DialogTemplate_win.h"
#include "ui/GroupBox_win.h"
#include "ui/ProgramDialog_win.h"

namespace qv {
namespace {

constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
// Its own button on the task bar: the window has no owner.
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
constexpr DWORD kVisible = WS_VISIBLE;

// The controls' names, as crash reports name the focused one.
constexpr const char* kKindNames[2][static_cast<size_t>(SettingsId::bTakeOver) + 1] = {
    {"gbTorrent", "lWhenOpenTorrent", "rbAskTorrent", "rbPlayTorrent", "rbDownloadTorrent", "lClientTorrent",
     "cmbClientTorrent", "bAnotherAppTorrent", "lOwnerCaptionTorrent", "lOwnerTorrent", "bTakeOverTorrent"},
    {"gbMagnet", "lWhenOpenMagnet", "rbAskMagnet", "rbPlayMagnet", "rbDownloadMagnet", "lClientMagnet",
     "cmbClientMagnet", "bAnotherAppMagnet", "lOwnerCaptionMagnet", "lOwnerMagnet", "bTakeOverMagnet"}};

// In tab order. The radio buttons are one group: the arrow keys move among them, Tab goes to
// the one that is selected.
void AddKind(DialogTemplate& form, bool magnet) {
  const auto id = [magnet](SettingsId control) { return SettingsControlId(magnet, control); };
  form.AddControl("BUTTON", magnet ? TrMark("&Magnet links") : TrMark("&Torrent files"), BS_GROUPBOX | kVisible,
                  id(SettingsId::gbKind));
  form.AddControl("STATIC", TrMark("When I open one:"), SS_LEFT | kVisible, id(SettingsId::lWhenOpen));
  form.AddControl("BUTTON", TrMark("Ask me every time"), BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kVisible,
                  id(SettingsId::rbAsk));
  form.AddControl("BUTTON", TrMark("Play && Download with Zantrope"), BS_AUTORADIOBUTTON | kVisible, id(SettingsId::rbPlay));
  form.AddControl("BUTTON", TrMark("Download with the client"), BS_AUTORADIOBUTTON | kVisible, id(SettingsId::rbDownload));
  form.AddControl("STATIC", TrMark("Download client:"), SS_LEFT | WS_GROUP | kVisible, id(SettingsId::lClient));
  form.AddControl("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kVisible, id(SettingsId::cmbClient));
  form.AddControl("BUTTON", TrMark("Another app..."), BS_PUSHBUTTON | WS_TABSTOP | kVisible, id(SettingsId::bAnotherApp));
  form.AddControl("STATIC", TrMark("Opens them now:"), SS_LEFT | kVisible, id(SettingsId::lOwnerCaption));
  form.AddControl("STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | kVisible, id(SettingsId::lOwner));
  form.AddControl("BUTTON", TrMark("Open them with Quorvane"), BS_PUSHBUTTON | WS_TABSTOP, id(SettingsId::bTakeOver));
}

// The class whose name a second run looks for: the system's dialog procedure behind it.
void RegisterSettingsClass() {
  static const bool registered = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefDlgProcA;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kSettingsClass.data();
    return RegisterClassExA(&windowClass) != 0;
  }();
  if (!registered) throw EOSError(GetLastError(), "Cannot register the settings window's class");
}

// The name of the program that opens a kind now, as the user knows it.
std::string OwnerText(const KindSettings& kind) {
  if (kind.ownedBySelf) return "Quorvane";
  if (kind.owner.program.empty() && kind.owner.progId.empty()) return Tr("no program");
  return OwnerName(kind.owner);
}

void ReportOnce(std::exception_ptr error) { TApplication::Instance().ShowException(error); }
void ReportNothing(std::exception_ptr) {}

}  // namespace

TfSettings::TfSettings() : self_(TApplication::Instance().ExeName()) {
  kinds_[0].isMagnet = false;
  kinds_[1].isMagnet = true;
}

TfSettings::~TfSettings() {
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, DWLP_USER, 0);
    DestroyWindow(window_);
  }
}

void TfSettings::Create() {
  // A setting that cannot be read is said now, once; it stays as it is unless the user sets it.
  for (Kind& kind : kinds_) kind.read = ReadKindSettings(kind.isMagnet, self_, ReportOnce);
  RegisterSettingsClass();
  DialogTemplate form(kFormStyle, kFormExStyle, std::string(kSettingsClass), TrMark("Quorvane settings"));
  for (const bool magnet : {false, true}) AddKind(form, magnet);
  form.AddControl("BUTTON", TrMark("OK"), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | kVisible, IDOK);
  form.AddControl("BUTTON", TrMark("Cancel"), BS_PUSHBUTTON | WS_TABSTOP | kVisible, IDCANCEL);
  form.AddControl("BUTTON", TrMark("&Apply"), BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | kVisible, kSettingsApplyId);
  const HWND created = CreateDialogIndirectParamW(GetModuleHandleA(nullptr), form.Get(), nullptr, DialogProc,
                                                  reinterpret_cast<LPARAM>(this));
  if (created == nullptr) throw EOSError(GetLastError(), "Cannot create the settings window");
}

void TfSettings::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  // The first control of the first kind, the choice shown there.
  const Kind& first = kinds_[0];
  HWND focus = first.Item(SettingsId::rbAsk);
  for (const SettingsId radio : {SettingsId::rbPlay, SettingsId::rbDownload})
    if (SendMessageA(first.Item(radio), BM_GETCHECK, 0, 0) == BST_CHECKED) focus = first.Item(radio);
  SendMessageA(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  UpdateWindow(window_);
}

INT_PTR CALLBACK TfSettings::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
  auto* self = reinterpret_cast<TfSettings*>(GetWindowLongPtrA(window, DWLP_USER));
  if (self == nullptr) return FALSE;
  if (message == WM_INITDIALOG) self->window_ = window;
  const INT_PTR result =
      static_cast<INT_PTR>(GuardWindowMessage(window, message, 0, [&] { return self->HandleMessage(message, wParam, lParam); }));
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, DWLP_USER, 0);
    self->window_ = nullptr;
  }
  return result;
}

INT_PTR TfSettings::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FormCreate();
      return FALSE;  // the focus is set when the window shows
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ControlColours(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // The app mode, high contrast or the system colours changed: repainted at once.
      if (RefreshPalette()) ApplyPalette();
      return FALSE;
    case 0x02E0:  // WM_DPICHANGED
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return FALSE;
  }
  return FALSE;
}

void TfSettings::FormCreate() {
  // The names of the kinds' controls, then every caption in the user's language.
  for (Kind& kind : kinds_) {
    for (size_t i = 0; i < kind.controls.size(); ++i) {
      kind.controls[i] = GetDlgItem(window_, SettingsControlId(kind.isMagnet, static_cast<SettingsId>(i)));
      SetControlName(kind.controls[i], kKindNames[kind.isMagnet ? 1 : 0][i]);
    }
  }
  bOk_ = GetDlgItem(window_, IDOK);
  bCancel_ = GetDlgItem(window_, IDCANCEL);
  bApply_ = GetDlgItem(window_, kSettingsApplyId);
  SetControlName(bOk_, "bOk");
  SetControlName(bCancel_, "bCancel");
  SetControlName(bApply_, "bApply");
  SetControlName(window_, "fSettings");
  TranslateWindow(window_);
  for (Kind& kind : kinds_) PaintGroupBoxInPalette(kind.Item(SettingsId::gbKind));
  dpi_ = WindowDpi(window_);
  icons_.Apply(window_, dpi_);
  CreateFonts();
  for (Kind& kind : kinds_) ShowKind(kind);
  RefreshPalette();
  ApplyPalette();
  LayOut();
  PlaceWhereTheUserIs();
}

TfSettings::Kind* TfSettings::KindOf(int controlId) {
  for (Kind& kind : kinds_) {
    const int base = kind.isMagnet ? kSettingsMagnetBase : kSettingsTorrentBase;
    if (controlId >= base && controlId <= base + static_cast<int>(SettingsId::bTakeOver)) return &kind;
  }
  return nullptr;
}

void TfSettings::OnCommand(int id, int code) {
  switch (id) {
    case IDOK: bOkClick(); return;
    case IDCANCEL: bCancelClick(); return;
    case kSettingsApplyId: bApplyClick(); return;
  }
  Kind* kind = KindOf(id);
  if (kind == nullptr) return;
  const auto control = static_cast<SettingsId>(id - (kind->isMagnet ? kSettingsMagnetBase : kSettingsTorrentBase));
  if (code == BN_CLICKED) {
    switch (control) {
      case SettingsId::rbAsk: rbOpenClick(*kind, OpenChoice::Ask); break;
      case SettingsId::rbPlay: rbOpenClick(*kind, OpenChoice::Play); break;
      case SettingsId::rbDownload: rbOpenClick(*kind, OpenChoice::Download); break;
      case SettingsId::bAnotherApp: bAnotherAppClick(*kind); break;
      case SettingsId::bTakeOver: bTakeOverClick(*kind); break;
      default: break;
    }
  } else if (code == CBN_SELCHANGE && control == SettingsId::cmbClient) {
    cmbClientChange(*kind);
  }
}

// --- what a kind shows ----------------------------------------------------------------------

// What the user chose, else what was read; a setting that could not be read shows as the
// launcher treats it, Ask.
OpenChoice TfSettings::ShownChoice(const Kind& kind) const {
  return kind.choices.open.value_or(kind.read.open.value_or(OpenChoice::Ask));
}

std::string TfSettings::ShownClient(const Kind& kind) const {
  return kind.choices.client.value_or(kind.read.client.value_or(""));
}

void TfSettings::ShowKind(Kind& kind) {
  const OpenChoice open = ShownChoice(kind);
  const std::pair<SettingsId, OpenChoice> radios[] = {
      {SettingsId::rbAsk, OpenChoice::Ask}, {SettingsId::rbPlay, OpenChoice::Play}, {SettingsId::rbDownload, OpenChoice::Download}};
  for (const auto& [radio, choice] : radios)
    SendMessageA(kind.Item(radio), BM_SETCHECK, choice == open ? BST_CHECKED : BST_UNCHECKED, 0);
  FillClients(kind);
  SetWindowTextA(kind.Item(SettingsId::lOwner), OwnerText(kind.read).c_str());
  ShowWindow(kind.Item(SettingsId::bTakeOver), kind.read.ownedBySelf ? SW_HIDE : SW_SHOWNA);
  UpdateDownloadChoice(kind);
  UpdateRadioTabStops(kind);
  UpdateApply();
}

// The clients of the kind as the chooser's menu lists them; a program picked with "Another
// app" and not among them comes first. The one in use is selected; none when there is none.
void TfSettings::FillClients(Kind& kind) {
  kind.listed = kind.read.clients;
  const std::string shown = ShownClient(kind);
  const auto same = [&](const DownloadClient& client) { return SameTextAscii(client.program, shown); };
  if (!shown.empty() && FileExists(shown) && std::none_of(kind.listed.begin(), kind.listed.end(), same)) {
    DownloadClient picked{shown, {}, {}};
    GetExeDescription(shown, picked.name);
    kind.listed.insert(kind.listed.begin(), picked);
  }
  const HWND list = kind.Item(SettingsId::cmbClient);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (size_t i = 0; i < kind.listed.size(); ++i) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind.listed[i].name.c_str()));
    if (selected < 0 && same(kind.listed[i])) selected = static_cast<int>(i);
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// "Download with the client" needs a client to hand the kind to; shown as it was read, it
// stays selectable.
void TfSettings::UpdateDownloadChoice(Kind& kind) {
  const bool usable = IsUsableClient(ShownClient(kind), self_);
  EnableWindow(kind.Item(SettingsId::rbDownload), usable || ShownChoice(kind) == OpenChoice::Download);
}

// Tab goes to the selected choice of the group, as in dialogs.
void TfSettings::UpdateRadioTabStops(Kind& kind) {
  const OpenChoice open = ShownChoice(kind);
  const std::pair<SettingsId, OpenChoice> radios[] = {
      {SettingsId::rbAsk, OpenChoice::Ask}, {SettingsId::rbPlay, OpenChoice::Play}, {SettingsId::rbDownload, OpenChoice::Download}};
  for (const auto& [radio, choice] : radios) {
    const HWND button = kind.Item(radio);
    const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
    SetWindowLongPtrA(button, GWL_STYLE, choice == open ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  }
}

void TfSettings::UpdateApply() {
  bool changes = false;
  for (const Kind& kind : kinds_) changes = changes || ChangesSomething(kind.read, kind.choices);
  if (bApply_ != nullptr) EnableWindow(bApply_, changes);
}

// What the registry holds now, the user's unsaved choices kept. Said before, a setting that
// cannot be read is not said again.
void TfSettings::ReadAgain(Kind& kind) {
  kind.read = ReadKindSettings(kind.isMagnet, self_, ReportNothing);
  ShowKind(kind);
  LayOut();
}

// --- event handlers -----------------------------------------------------------------------

void TfSettings::rbOpenClick(Kind& kind, OpenChoice choice) {
  kind.choices.open = choice;
  UpdateRadioTabStops(kind);
  UpdateApply();
}

void TfSettings::cmbClientChange(Kind& kind) {
  const LRESULT selected = SendMessageA(kind.Item(SettingsId::cmbClient), CB_GETCURSEL, 0, 0);
  if (selected < 0 || static_cast<size_t>(selected) >= kind.listed.size()) return;
  kind.choices.client = kind.listed[static_cast<size_t>(selected)].program;
  UpdateDownloadChoice(kind);
  UpdateApply();
}

// The chooser's client picking: the same dialog, and the same refusal of this program and
// its uninstaller.
void TfSettings::bAnotherAppClick(Kind& kind) {
  const std::optional<std::string> chosen = PickProgram(window_, ShownClient(kind));
  if (!chosen) return;
  if (IsSelfOrUninstaller(*chosen, self_)) {
    MessageBoxA(window_, RefusedClientText(*chosen).c_str(), Tr("Select the download client").c_str(),
                MB_OK | MB_ICONWARNING);
    return;
  }
  kind.choices.client = *chosen;
  FillClients(kind);
  UpdateDownloadChoice(kind);
  UpdateApply();
}

// Acts at once, as the take-over does: it is no setting that OK or Cancel would decide.
void TfSettings::bTakeOverClick(Kind& kind) {
  try {
    TakeOverKind(kind.isMagnet, self_);
  } catch (const Exception&) {
    TApplication::Instance().ShowException(std::current_exception());
  }
  ReadAgain(kind);
  // The button is gone when it did its work: the focus goes on to the next control.
  if (!IsWindowVisible(kind.Item(SettingsId::bTakeOver)) && GetFocus() == nullptr)
    SendMessageA(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(kind.Item(SettingsId::cmbClient)), TRUE);
}

bool TfSettings::ApplyChanges() {
  bool written = true;
  for (Kind& kind : kinds_) {
    if (!ChangesSomething(kind.read, kind.choices)) continue;
    try {
      ApplyKindChoices(kind.read, kind.choices, self_);
      kind.choices = {};
    } catch (const Exception&) {
      TApplication::Instance().ShowException(std::current_exception());
      written = false;
    }
  }
  for (Kind& kind : kinds_) ReadAgain(kind);
  return written;
}

void TfSettings::bOkClick() {
  if (ApplyChanges()) DestroyWindow(window_);
}

void TfSettings::bCancelClick() { DestroyWindow(window_); }

void TfSettings::bApplyClick() {
  const bool hadFocus = GetFocus() == bApply_;
  ApplyChanges();
  // Apply goes grey once applied: the focus must not stay on a disabled button.
  if (hadFocus) SendMessageA(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(bOk_), TRUE);
}

}  // namespace qv
