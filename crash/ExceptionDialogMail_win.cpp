#include "crash/ExceptionDialogMail_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>

#include "build_config.h"
#include "crash/ExceptionText.h"
#include "crash/LogFile_win.h"
#include "crash/Mail_win.h"
#include "crash/ReportBody_win.h"
#include "platform/AnsiText_win.h"
#include "platform/Exception.h"
#include "platform/Gdi_win.h"
#include "platform/RtlText.h"
#include "platform/SystemFunction_win.h"
#include "platform/Translate.h"
#include "platform/TranslateWindow_win.h"
#include "platform/VisualStyles_win.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

const char kClassName[] = "TExceptionDialogMail";
// Posted by FormShow to its own window. The offset keeps it clear of WM_USER and WM_USER + 1,
// which dialog keyboard handling uses for the default button.
constexpr UINT UM_CREATEDETAILS = WM_USER + 0x100;
// The design size is that of the client area and is the base for the bounds in kDesign; kMinWidth
// limits the outer width, frame included.
constexpr int kDesignClientWidth = 483, kDesignClientHeight = 283, kMinWidth = 200;

// The thread that runs static initialisation is the one that started the program.
const DWORD mainThreadId = GetCurrentThreadId();

// One child window of the dialog. A row's position in kDesign is its ControlIndex, so rows, that
// enumeration, kTabOrder and kNames must agree.
struct ControlDesign {
  const char* windowClass;
  const char* caption;
  DWORD style;
  DWORD exStyle;
  // Arrives in WM_COMMAND; HandleMessage compares it with the same literal numbers, so a change
  // here needs one there.
  int id;
  // Client pixels at the design size, before any anchoring.
  Bounds bounds;
  unsigned anchors;
  const char* hint;  // nullptr: none
};

// Keeps the distance to the right edge: with the client 100 pixels wider, a button at left 403
// moves to 503 and keeps its width.
constexpr unsigned kTopRight = AnchorTop | AnchorRight;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kMemo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY;

// In the order of the control indexes; created in tab order (see kTabOrder).
const ControlDesign kDesign[] = {
    {"STATIC", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 100, {3, 119, 473, 9}, AnchorLeft | AnchorTop | AnchorRight, nullptr},
    {"BUTTON", TrMark("&OK"), (kButton & ~BS_PUSHBUTTON) | BS_DEFPUSHBUTTON, 0, IDOK, {403, 4, 75, 25}, kTopRight, nullptr},
    {"BUTTON", TrMark("&Send"), kButton, 0, 101, {403, 32, 75, 25}, kTopRight,
     TrMark("Send bug report using default mail client")},
    {"BUTTON", TrMark("&Save"), kButton, 0, 102, {403, 60, 75, 25}, kTopRight, TrMark("Save bug report")},
    {"BUTTON", TrMark("&Details"), kButton | WS_DISABLED, 0, 103, {403, 88, 75, 25}, kTopRight,
     TrMark("Show or hide additional information")},
    {"EDIT", "", kMemo, 0, 104, {56, 8, 332, 105}, AnchorLeft | AnchorTop | AnchorRight,
     TrMark("Use Ctrl+C to copy the report to the clipboard")},
    {"EDIT", "", kMemo | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 105, {4, 129, 472, 147},
     AnchorLeft | AnchorTop | AnchorRight | AnchorBottom, nullptr},
};
// Tab order 0 to 5: SaveBtn, TextMemo, OkBtn, DetailsBtn, DetailsMemo, SendBtn; the bevel has none.
const int kTabOrder[] = {3, 5, 1, 4, 6, 2, 0};

// The static runs the registration once per process, since a second one under the same name would
// fail. The first call's procedure is the one used, and a failed registration raises again on
// later calls.
void RegisterDialogClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExA(&windowClass) != 0;
  }();
  if (!registered) throw Exception("Cannot register the report dialog's window class");
}

// `pitchAndFamily` guides the font mapper where the face is missing (FIXED_PITCH | FF_MODERN
// keeps the details in a fixed-width font).
OwnedFont MakeFont(const char* face, BYTE pitchAndFamily) {
  // A negative height asks for the character height without internal leading: -11 pixels is about
  // 8 points at 96 dpi (8 * 96 / 72 = 10.7).
  return OwnedFont(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face));
}

std::string WindowText(HWND window) {
  // One byte more than the reported length, for the NUL that GetWindowTextA writes; the resize
  // below cuts the text to the count really copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

// The Details button's caption for either state, from its caption in any state (arrows
// added before are taken off first).
std::string DetailsCaption(std::string caption, bool shown) {
  caption.erase(std::remove_if(caption.begin(), caption.end(), [](char c) { return c == '<' || c == '>'; }), caption.end());
  caption = Trim(caption);
  return shown ? "<< " + caption : caption + " >>";
}

// What a caption keeps free on either side inside its button: the frame, the focus rectangle
// and a pixel between it and the text.
constexpr int kCaptionMargin = 5;

// In 16 bits: the 8-bit drawing calls read the font's code page, not the program's.
int CaptionWidth(HDC dc, const std::string& caption) {
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc, AnsiToWide(caption).c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
  return extent.right - extent.left;
}

// Every visible top-level window of the process with its enabled state; each gets that
// state back when the object goes.
class EnabledWindowsState {
 public:
  EnabledWindowsState() {
    // The callback is a plain function pointer, so the lambda captures nothing and gets the object
    // through the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM self) -> BOOL {
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          if (process == GetCurrentProcessId() && IsWindowVisible(window))
            reinterpret_cast<EnabledWindowsState*>(self)->windows_.push_back({window, IsWindowEnabled(window) != FALSE});
          // TRUE continues the enumeration; FALSE would leave the remaining windows unrecorded.
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
  }
  ~EnabledWindowsState() {
    // A window may have been destroyed in the meantime, so each handle is tested before its state
    // is put back.
    for (const auto& [window, enabled] : windows_)
      if (IsWindow(window)) EnableWindow(window, enabled);
  }
  // A copy would restore the states a second time, at a later moment.
  EnabledWindowsState(const EnabledWindowsState&) = delete;
  EnabledWindowsState& operator=(const EnabledWindowsState&) = delete;

 private:
  std::vector<std::pair<HWND, bool>> windows_;
};

// The program's other windows are disabled while the dialog is open, like any modal window.
class DisabledTaskWindows {
 public:
  explicit DisabledTaskWindows(HWND dialog) : dialog_(dialog) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
          auto* state = reinterpret_cast<DisabledTaskWindows*>(self);
          // Windows that are already disabled are not recorded, so the destructor does not enable
          // something that another part of the program had disabled. The dialog itself must stay
          // usable.
          if (window != state->dialog_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            state->windows_.push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
  }
  // Enables just the windows that the constructor disabled, skipping those destroyed while the
  // dialog was open.
  ~DisabledTaskWindows() {
    for (HWND window : windows_)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  DisabledTaskWindows(const DisabledTaskWindows&) = delete;
  DisabledTaskWindows& operator=(const DisabledTaskWindows&) = delete;

 private:
  HWND dialog_ = nullptr;
  std::vector<HWND> windows_;
};

// The focused control's chain up to its top-level window: window class and control name.
std::vector<ControlInfo> ControlChain(HWND control) {
  std::vector<ControlInfo> chain;
  // Stops at the first window without WS_CHILD. GetParent would return the owner of such a window,
  // which is not part of the control's chain.
  for (HWND window = control; window != nullptr; window = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr) {
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    chain.push_back({className, ControlName(window)});
  }
  return chain;
}

}  // namespace

DWORD MainThreadId() { return mainThreadId; }

TExceptionDialogMail::TExceptionDialogMail(HWND owner)
    : formFont_(MakeFont("MS Sans Serif", DEFAULT_PITCH | FF_SWISS)),
      detailsFont_(MakeFont("Courier New", FIXED_PITCH | FF_MODERN)) {
  UseVisualStyles();
  RegisterDialogClass(WindowProc);
  RECT frame{0, 0, kDesignClientWidth, kDesignClientHeight};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  HWND window = CreateWindowExA(exStyle, kClassName, "ExceptionDialogMail", style,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                                width, height, owner, nullptr, GetModuleHandleA(nullptr), this);
  if (window == nullptr) throw Exception("Cannot create the report dialog");
  window_.reset(window);
  CreateControls();
  // The memos hold data, never a caption. Translated before FormCreate, whose Details caption
  // is built from the button's.
  TranslateWindow(window_.get(), [this](HWND control) { return control != Item(TextMemo) && control != Item(DetailsMemo); });
  FitButtonsToCaptions();
  AddHints();
  // FormCreate
  FExpandedClientHeight = ClientHeight();
  SetDetailsVisible(false);
  const std::string caption = Tr("%s - application error");
  const size_t at = caption.find("%s");
  SetWindowTextA(window_.get(), at == std::string::npos
                                    ? caption.c_str()
                                    : (caption.substr(0, at) + TApplication::Instance().Title() + caption.substr(at + 2)).c_str());
}

// FormDestroy does nothing. The window forgets the object before it goes, so the messages of
// its destruction find no half-destroyed dialog.
TExceptionDialogMail::~TExceptionDialogMail() {
  if (window_) SetWindowLongPtrA(window_.get(), GWLP_USERDATA, 0);
}

// Creates the controls in tab order but stores them by ControlIndex, so the rest of the class does
// not depend on the creation order.
void TExceptionDialogMail::CreateControls() {
  for (int index : kTabOrder) {
    const ControlDesign& design = kDesign[index];
    const Bounds& b = design.bounds;
    HWND control = CreateWindowExA(design.exStyle, design.windowClass, design.caption, design.style, b.left, b.top,
                                   b.width, b.height, window_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                                   GetModuleHandleA(nullptr), nullptr);
    if (control == nullptr) throw Exception("Cannot create the report dialog's controls");
    // The control only borrows the font, so the dialog's font members have to stay alive while the
    // control uses it.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(index == DetailsMemo ? detailsFont_.get() : formFont_.get()), FALSE);
    // The window has its design client size at this point, which makes the design bounds a valid
    // base for anchoring.
    controls_[index] = {control, AnchoredBounds(b, kDesignClientWidth, kDesignClientHeight, design.anchors)};
  }
  // In ControlIndex order, not creation order. ControlChain reports window names through
  // ControlName.
  static const char* const kNames[] = {"BevelDetails", "OkBtn", "SendBtn", "SaveBtn", "DetailsBtn", "TextMemo", "DetailsMemo"};
  for (int index = 0; index < ControlCount; ++index) SetControlName(Item(static_cast<ControlIndex>(index)), kNames[index]);
  // Zero asks for the largest text limit the edit control supports instead of its default, as a
  // report can be long.
  SendMessageA(Item(DetailsMemo), EM_SETLIMITTEXT, 0, 0);
}

// A translation may need more than the design's width: the buttons then widen together
// towards the message, which gives up that room, as far as the widest caption needs.
void TExceptionDialogMail::FitButtonsToCaptions() {
  static constexpr ControlIndex kButtons[] = {OkBtn, SendBtn, SaveBtn, DetailsBtn};
  int needed = 0;
  {
    WindowDC dc(window_.get());
    SelectedObject font(dc.Get(), formFont_.get());
    for (ControlIndex button : kButtons) {
      const std::string caption = WindowText(Item(button));
      const std::vector<std::string> shown =
          button == DetailsBtn ? std::vector{DetailsCaption(caption, false), DetailsCaption(caption, true)}
                               : std::vector{caption};
      for (const std::string& text : shown) needed = std::max(needed, CaptionWidth(dc.Get(), text) + 2 * kCaptionMargin);
    }
  }
  const int widen = needed - kDesign[OkBtn].bounds.width;
  if (widen <= 0) return;
  const int width = ClientWidth(), height = ClientHeight();
  for (ControlIndex button : kButtons) {
    Bounds bounds = controls_[button].bounds.At(width, height);
    bounds.left -= widen;
    bounds.width += widen;
    controls_[button].bounds.Place(bounds, width, height);
  }
  Bounds memo = controls_[TextMemo].bounds.At(width, height);
  memo.width -= widen;
  controls_[TextMemo].bounds.Place(memo, width, height);
  LayoutControls();
}

void TExceptionDialogMail::AddHints() {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
  SystemFunction<decltype(InitCommonControlsEx)>("comctl32.dll", "InitCommonControlsEx")(&init);
  HWND hints = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_.get(), nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (hints == nullptr) return;  // hints are a comfort, not a need
  for (int index = 0; index < ControlCount; ++index) {
    if (kDesign[index].hint == nullptr) continue;
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_.get();
    tool.uId = reinterpret_cast<UINT_PTR>(Item(static_cast<ControlIndex>(index)));
    const std::string hint = Tr(kDesign[index].hint);  // the tooltip keeps a copy
    tool.lpszText = const_cast<char*>(hint.c_str());
    SendMessageA(hints, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

int TExceptionDialogMail::ClientWidth() const {
  RECT client;
  GetClientRect(window_.get(), &client);
  // A client rectangle starts at 0, 0, so its right edge is the width.
  return client.right;
}

int TExceptionDialogMail::ClientHeight() const {
  RECT client;
  GetClientRect(window_.get(), &client);
  return client.bottom;
}

// Keeps width and position; the two zeros are ignored because of SWP_NOMOVE. WM_WINDOWPOSCHANGING
// may still clamp the height to the current limits.
void TExceptionDialogMail::SetOuterHeight(int height) {
  RECT frame;
  GetWindowRect(window_.get(), &frame);
  SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TExceptionDialogMail::SetClientHeight(int height) {
  RECT frame;
  GetWindowRect(window_.get(), &frame);
  // Outer minus client height is what the frame and caption take; adding the wanted client height
  // gives the new outer height.
  SetOuterHeight(frame.bottom - frame.top - ClientHeight() + height);
}

// Only stores the limits, as outer heights with 0 for none. The window keeps its size until the
// next size change applies them.
void TExceptionDialogMail::SetConstraints(int minHeight, int maxHeight) {
  minHeight_ = minHeight;
  maxHeight_ = maxHeight;
}

void TExceptionDialogMail::LayoutControls() {
  const int width = ClientWidth(), height = ClientHeight();
  for (const Control& control : controls_) {
    const Bounds b = control.bounds.At(width, height);
    MoveWindow(control.window, b.left, b.top, b.width, b.height, TRUE);
  }
}

// Keeps its own copy, because the saved, copied or mailed report is built from messageText_.
void TExceptionDialogMail::SetMessageText(std::string text) {
  messageText_ = std::move(text);
  SetWindowTextA(Item(TextMemo), messageText_.c_str());
}

void TExceptionDialogMail::AddDetailLine(std::string_view piece) {
  std::vector<std::string> lines = SplitLines(piece);
  // An empty piece still adds one blank line.
  if (lines.empty()) lines.emplace_back();
  std::string added;
  for (std::string& line : lines) {
    // The edit control needs CR LF to break a line, while detailLines_ holds the lines without
    // line ends.
    added += line + "\r\n";
    detailLines_.push_back(std::move(line));
  }
  HWND memo = Item(DetailsMemo);
  const int end = GetWindowTextLengthA(memo);
  // An empty selection at the end makes the replacement below an append, without setting the whole
  // text again for each piece.
  SendMessageA(memo, EM_SETSEL, end, end);
  SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
}

// Adds a full row of the delimiter character, the same text that CreateReport passes on as the
// context's delimiter.
void TExceptionDialogMail::NextDetailBlock() { AddDetailLine(std::string(ReportMaxColumns(), ReportNewBlockDelimiterChar())); }

void TExceptionDialogMail::UpdateTextMemoScrollbars() {
  HWND memo = Item(TextMemo);
  HDC dc = GetDC(memo);
  // A fresh device context has the system font; the memo's own font must be selected for the
  // measured height to fit its lines.
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(memo, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, "Wg", 2, &size);
  // The borrowed font is taken out again before the context is released.
  SelectObject(dc, previous);
  ReleaseDC(memo, dc);
  RECT client;
  GetClientRect(memo, &client);
  const auto lines = static_cast<int>(SendMessageA(memo, EM_GETLINECOUNT, 0, 0));
  ShowScrollBar(memo, SB_VERT, lines * size.cy > client.bottom);
}

void TExceptionDialogMail::SetDetailsVisible(bool shown) {
  FDetailsShown = shown;
  const std::string caption = DetailsCaption(WindowText(Item(DetailsBtn)), shown);
  if (shown) {
    SetConstraints(FCollapsedHeight + 100, GetSystemMetrics(SM_CYSCREEN));
    SetClientHeight(FExpandedClientHeight);
    Bounds memo = controls_[DetailsMemo].bounds.At(ClientWidth(), ClientHeight());
    memo.height = FExpandedClientHeight - memo.top - 3;
    controls_[DetailsMemo].bounds.Place(memo, ClientWidth(), ClientHeight());
    LayoutControls();
  } else {
    FExpandedClientHeight = ClientHeight();
    SetConstraints(0, 0);
    if (FCollapsedHeight == 0) {
      SetClientHeight(controls_[BevelDetails].bounds.At(ClientWidth(), ClientHeight()).top);
      RECT frame;
      GetWindowRect(window_.get(), &frame);
      FCollapsedHeight = frame.bottom - frame.top;
    } else {
      SetOuterHeight(FCollapsedHeight);
    }
    SetConstraints(FCollapsedHeight, FCollapsedHeight);
  }
  SetWindowTextA(Item(DetailsBtn), caption.c_str());
  EnableWindow(Item(DetailsMemo), shown);
}

std::string TExceptionDialogMail::GetReportAsText() const { return ReportAsText(messageText_, detailLines_); }

void TExceptionDialogMail::CopyReportToClipboard() {
  const std::string text = GetReportAsText();
  if (!OpenClipboard(window_.get())) return;
  EmptyClipboard();
  // One byte more for the NUL that CF_TEXT needs as its end mark.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<char*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    // After success the system owns the memory, so it is freed here only when the call fails.
    if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

// Collects the lines in a local list first and shows them afterwards, on success and on failure
// alike; a failure is then passed on to the caller.
void TExceptionDialogMail::CreateReport() {
  ReportContext context;
  context.mainThreadId = MainThreadId();
  context.exceptionThreadId = FExceptionThreadId;
  context.exceptionStack = FExceptionStack;
  context.delimiter = std::string(ReportMaxColumns(), ReportNewBlockDelimiterChar());
  // The control may have been destroyed since it was recorded. FFocusedParts come first in the
  // chain, followed by the window and its parents.
  if (FFocusedControl != nullptr && IsWindow(FFocusedControl)) {
    context.focusedChain = FFocusedParts;
    for (ControlInfo& control : ControlChain(FFocusedControl)) context.focusedChain.push_back(std::move(control));
  }
  std::vector<std::string> lines;
  try {
    // Guarded here, so that a fault part-way still leaves the lines written so far.
    GuardedCall([&] { CreateReportBody(context, lines); });
  } catch (...) {
    for (const std::string& line : lines) AddDetailLine(line);
    throw;
  }
  for (const std::string& line : lines) AddDetailLine(line);
}

void TExceptionDialogMail::AfterCreateDetails() {
  EnableWindow(Item(SendBtn), TRUE);
  EnableWindow(Item(SaveBtn), TRUE);
}

void TExceptionDialogMail::BeforeCreateDetails() {
  EnableWindow(Item(SendBtn), FALSE);
  EnableWindow(Item(SaveBtn), FALSE);
}

// Fills the details with redrawing off. Both ways out go through FinishCreateDetails, as the memo
// would otherwise stay frozen and the Details button disabled.
void TExceptionDialogMail::CreateDetails() {
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  SendMessageA(Item(DetailsMemo), WM_SETREDRAW, FALSE, 0);
  try {
    // Guarded here: a fault comes back as an exception to this catch, not past it.
    GuardedCall([&] {
      CreateReport();
      // Appending leaves the caret at the end; this brings the report's first line into view.
      SendMessageA(Item(DetailsMemo), EM_SETSEL, 0, 0);
      SendMessageA(Item(DetailsMemo), EM_SCROLLCARET, 0, 0);
      // Reached only when the report is complete, so after a failure Send and Save stay disabled.
      AfterCreateDetails();
    });
  } catch (...) {
    FinishCreateDetails();
    throw;
  }
  FinishCreateDetails();
}

void TExceptionDialogMail::FinishCreateDetails() {
  SendMessageA(Item(DetailsMemo), WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on paints nothing by itself, so the memo is invalidated to show the lines
  // added meanwhile.
  InvalidateRect(Item(DetailsMemo), nullptr, TRUE);
  EnableWindow(Item(OkBtn), TRUE);
  EnableWindow(Item(DetailsBtn), TRUE);
  SetFocus(Item(OkBtn));
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

// Returns once closed_ is set or the message queue ends. The window is only hidden, not destroyed,
// and the other windows are enabled again when the local object goes.
void TExceptionDialogMail::ShowModal() {
  DisabledTaskWindows disabled(window_.get());
  // Reset on entry, so a dialog closed earlier does not end the loop at once.
  closed_ = false;
  ShowWindow(window_.get(), SW_SHOW);
  SetForegroundWindow(window_.get());
  FormShow();
  MSG message;
  while (!closed_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // This loop has consumed the WM_QUIT, so it is posted again with its exit code for the outer
      // loop to end as well.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) break;
    // Looked at before the dialog handling, so Ctrl+C copies the whole report whichever control
    // has the focus.
    if (message.message == WM_KEYDOWN && (message.hwnd == window_.get() || IsChild(window_.get(), message.hwnd))) {
      bool handled = false;
      GuardCallback(0, [&]() -> LRESULT {
        if (message.wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
          FormKeyDown(message);
          handled = true;
        }
        return 0;
      });
      // The key goes no further; passed on, it would let a memo copy its own selection over the
      // report.
      if (handled) continue;
    }
    // Handles Tab, Enter and similar keys and dispatches what it processes, so only the remaining
    // messages are dispatched here.
    if (!IsDialogMessageA(window_.get(), &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  ShowWindow(window_.get(), SW_HIDE);
}

void TExceptionDialogMail::FormKeyDown(const MSG&) {
  CopyReportToClipboard();
  MessageBeep(0);
}

void TExceptionDialogMail::FormPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_.get(), &paint);
  const Bounds memo = controls_[TextMemo].bounds.At(ClientWidth(), ClientHeight());
  // The icon stands 15 pixels left of the message: with a 32 pixel icon, 56 - 32 - 15 = 9.
  DrawIcon(dc, memo.left - GetSystemMetrics(SM_CXICON) - 15, memo.top, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_ERROR)));
  EndPaint(window_.get(), &paint);
}

void TExceptionDialogMail::FormResize() {
  // The layout comes first, because the message memo's new width decides how many lines it wraps
  // to.
  LayoutControls();
  UpdateTextMemoScrollbars();
}

void TExceptionDialogMail::FormShow() {
  BeforeCreateDetails();
  MessageBeep(MB_ICONHAND);
  // On the main thread the work is posted, so FormShow returns and the message loop can start
  // first. Otherwise the report is built before the loop begins.
  if (GetCurrentThreadId() == MainThreadId() && GetWindowThreadProcessId(window_.get(), nullptr) == MainThreadId())
    PostMessageA(window_.get(), UM_CREATEDETAILS, 0, 0);
  else
    CreateReport();
}

void TExceptionDialogMail::UMCreateDetails() {
  // Paints the window and its controls at once, since nothing is painted by the loop while the
  // report is being built.
  RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  CreateDetails();
}

void TExceptionDialogMail::DetailsBtnClick() { SetDetailsVisible(!FDetailsShown); }

void TExceptionDialogMail::SaveBtnClick() {
  // Serves as both the suggested name and the buffer for the chosen path.
  char fileName[kMaxPathBytes] = "Zantrope-Exceptions.log";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_.get();
  // Pairs of label and pattern, each ended by a NUL; the literal's own NUL after the last one
  // closes the list.
  dialog.lpstrFilter = "Log Files (*.log)\0*.log\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = fileName;
  dialog.nMaxFile = sizeof fileName;
  dialog.lpstrTitle = "Save log as...";
  dialog.lpstrDefExt = "log";
  dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_ENABLESIZING | OFN_DONTADDTORECENT |
                 OFN_EXPLORER;
  static auto* saveFileName = SystemFunction<decltype(GetSaveFileNameA)>("comdlg32.dll", "GetSaveFileNameA");
  // A cancelled dialog returns zero and nothing is written.
  if (saveFileName(&dialog)) SaveToLogFile(fileName, GetReportAsText());
}

void TExceptionDialogMail::SendBtnClick() {
  // Puts the enabled states back on the way out, also when sending raises an exception.
  EnabledWindowsState enabledBefore;
  SendMailWithClient(TApplication::Instance().MainWindow(), {QV_SUPPORT_ADDRESS, "Zantrope Exception", GetReportAsText()});
}

// Stores the object at WM_NCCREATE and looks it up for every message. Messages before that, or
// after the destructor has cleared the pointer, get the default handling.
LRESULT CALLBACK TExceptionDialogMail::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  auto* dialog = reinterpret_cast<TExceptionDialogMail*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (dialog == nullptr || dialog->window_ == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return GuardWindowMessage(window, message, 0, [&] { return dialog->HandleMessage(message, wParam, lParam); });
}

LRESULT TExceptionDialogMail::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.get();
  switch (message) {
    case WM_COMMAND:
      // Edit controls send their notifications through WM_COMMAND too; this lets through clicks
      // and commands that come from no control.
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
          case IDOK: closed_ = true; return 0;
          case 101: SendBtnClick(); return 0;
          case 102: SaveBtnClick(); return 0;
          case 103: DetailsBtnClick(); return 0;
        }
      }
      return 0;
    case WM_CLOSE:
      // Only ends the loop. The default handling would destroy the window, which window_ owns.
      closed_ = true;
      return 0;
    case WM_PAINT:
      FormPaint();
      return 0;
    case WM_SIZE:
      FormResize();
      return 0;
    // Limits dragging by the user; a stored limit of 0 leaves the system's value in place.
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = kMinWidth;
      if (minHeight_ > 0) info->ptMinTrackSize.y = minHeight_;
      if (maxHeight_ > 0) info->ptMaxTrackSize.y = maxHeight_;
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the size fields carry no request, so they are left alone. Otherwise the
      // limits apply to sizes the program sets as well.
      if ((position->flags & SWP_NOSIZE) == 0) {
        position->cx = std::max(position->cx, kMinWidth);
        if (minHeight_ > 0) position->cy = std::max(position->cy, minHeight_);
        if (maxHeight_ > 0) position->cy = std::min(position->cy, maxHeight_);
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }
    // Read-only edit controls ask for their colours as static ones, so this gives both memos the
    // dialog's background.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      // A system brush, which must not be deleted; the control fills its background with it.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    // The bevel is the only owner-drawn control: its area is cleared and a single etched line
    // drawn along the top.
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      RECT line = item->rcItem;
      FillRect(item->hDC, &line, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(item->hDC, &line, EDGE_ETCHED, BF_TOP);
      return TRUE;
    }
    case UM_CREATEDETAILS:
      UMCreateDetails();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace qv
