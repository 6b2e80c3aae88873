// The chooser window's keyboard, focus and pointer: key preview, dialog navigation in the
// window's own order, the panels' focus outline, and the routing of the pointer and the keys
// to the controls the window draws.
#include <array>

#include "platform/Window_win.h"
#include "ui/uMain_win.h"

namespace qv {
namespace {

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Tab order; the arrow keys move among the controls of one parent (the window or a panel).
// The translation link, below the others, comes last while it shows.
constexpr std::array<ChooserControl, 6> kTabOrder{ChooserControl::pPlay, ChooserControl::pDownload,
                                                  ChooserControl::bSelectApp, ChooserControl::cbRemember,
                                                  ChooserControl::bCancel, ChooserControl::lTranslateTo};

bool InsidePanel(ChooserControl control) { return control == ChooserControl::bSelectApp; }

}  // namespace

// The window sees every key before the focused control, which gets it afterwards unless
// it moved the focus.
LRESULT TfMain::PreTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) HideRememberTip();
  if (message.message == WM_KEYDOWN) {
    FormKeyDown(message.wParam);
    if (Window() == nullptr) return kPreTranslateDone;
    const bool backwards = message.wParam == VK_LEFT || message.wParam == VK_UP ||
                           (message.wParam == VK_TAB && KeyIsDown(VK_SHIFT));
    switch (message.wParam) {
      case VK_TAB:
        if (KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) break;
        [[fallthrough]];
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (message.hwnd == Window()) {
          ShowFocusCues();
          Navigate(message.wParam, backwards);
        }
        return kPreTranslateDone;
      case VK_RETURN: {
        if (message.hwnd == Window() && focused_ == ChooserControl::lTranslateTo) {
          lTranslateToClick();
          return kPreTranslateDone;
        }
        // Enter on a focused push button clicks it, as in dialogs.
        TButton* button = message.hwnd == Window() ? FocusedButton() : nullptr;
        if (button != nullptr && button->Kind() == ButtonKind::Push && !KeyIsDown(VK_MENU)) {
          button->Click();
          return kPreTranslateDone;
        }
        break;
      }
    }
  } else if (message.message == WM_KEYUP) {
    FormKeyUp(message.wParam);
    if (Window() == nullptr) return kPreTranslateDone;
  } else if (message.message == WM_SYSKEYDOWN) {
    FormSysKeyDown(message.wParam);
    if (Window() == nullptr) return kPreTranslateDone;
  }
  return kPreTranslateDispatch;
}

// Tab and Shift+Tab go through all controls in tab order; the arrow keys only among those
// that share the focused control's parent. Both wrap around.
bool TfMain::Navigate(WPARAM key, bool backwards) {
  std::vector<ChooserControl> candidates;
  for (ChooserControl control : kTabOrder) {
    if (control == ChooserControl::lTranslateTo && !lTranslateTo.Visible()) continue;
    if (key == VK_TAB || InsidePanel(control) == InsidePanel(focused_)) candidates.push_back(control);
  }
  size_t at = 0;
  while (at < candidates.size() && candidates[at] != focused_) ++at;
  size_t next;
  if (at == candidates.size())
    next = backwards ? candidates.size() - 1 : 0;
  else
    next = (at + (backwards ? candidates.size() - 1 : 1)) % candidates.size();
  if (candidates[next] == focused_) return false;
  SetFocusedControl(candidates[next]);
  return true;
}

TButton* TfMain::FocusedButton() {
  switch (focused_) {
    case ChooserControl::bSelectApp: return &bSelectApp;
    case ChooserControl::cbRemember: return &cbRemember;
    case ChooserControl::bCancel: return &bCancel;
    default: return nullptr;
  }
}

// The panel that holds the control, itself included.
TPanel* TfMain::PanelHolding(ChooserControl control) {
  if (control == ChooserControl::pPlay) return &pPlay;
  if (control == ChooserControl::pDownload || control == ChooserControl::bSelectApp) return &pDownload;
  return nullptr;
}

void TfMain::SetFocusedControl(ChooserControl control) {
  if (control == focused_) return;
  if (keyPushed_ != nullptr) keyPushed_->SetPushed(false);
  keyPushed_ = nullptr;
  if (TButton* old = FocusedButton()) InvalidateArea(BoundsInClient(*old));
  if (focused_ == ChooserControl::lTranslateTo || control == ChooserControl::lTranslateTo) {
    RECT link = lTranslateTo.Bounds();
    InflateRect(&link, 1, 1);
    InvalidateArea(link);
  }
  linkKeyDown_ = false;
  if (focused_ == ChooserControl::cbRemember) HideRememberTip();
  focused_ = control;
  if (control == ChooserControl::lTranslateTo) {
    // The link lies below the client area until scrolled to: bring it into view.
    RECT client;
    GetClientRect(Window(), &client);
    if (lTranslateTo.Bounds().bottom > client.bottom) ScrollTo(scrollY_ + lTranslateTo.Bounds().bottom - client.bottom, scrollX_);
    if (lTranslateTo.Bounds().top < 0) ScrollTo(scrollY_ + lTranslateTo.Bounds().top, scrollX_);
  }
  if (control == ChooserControl::cbRemember && GetFocus() == Window()) ArmRememberTip(false);
  FocusChanged();
}

// A panel counts as entered while the focus is on it or on a control inside it. The focus
// cue of a button shows while the window has the keyboard focus.
void TfMain::FocusChanged() {
  if (TButton* button = FocusedButton()) InvalidateArea(BoundsInClient(*button));
  // Readers and magnifiers follow the focus from one drawn control to the next.
  if (GetFocus() == Window())
    NotifyAccessible(EVENT_OBJECT_FOCUS, ChildOf(focused_));
  else
    HideRememberTip();
  TPanel* entered = PanelHolding(focused_);
  if (entered == enteredPanel_) return;
  TPanel* left = enteredPanel_;
  enteredPanel_ = entered;
  if (left == &pPlay) pPlayExit();
  if (left == &pDownload) pDownloadExit();
  if (entered == &pPlay) pPlayEnter();
  if (entered == &pDownload) pDownloadEnter();
}

// Space pushes the focused button and clicks it on release, as buttons do.
void TfMain::ButtonKey(UINT message, WPARAM key) {
  if (key != VK_SPACE) return;
  if (focused_ == ChooserControl::lTranslateTo) {
    // The link opens when Space is released after going down on it.
    if (message == WM_KEYDOWN) {
      linkKeyDown_ = true;
    } else if (linkKeyDown_) {
      linkKeyDown_ = false;
      lTranslateToClick();
    }
    return;
  }
  TButton* button = FocusedButton();
  if (message == WM_KEYDOWN) {
    if (button == nullptr || keyPushed_ != nullptr) return;
    keyPushed_ = button;
    button->SetPushed(true);
    return;
  }
  if (button == nullptr || keyPushed_ != button) return;
  keyPushed_ = nullptr;
  button->SetPushed(false);
  button->Click();
}

// The focus comes back to the window, on the control that had it.
void TfMain::OnActivate(bool active) {
  if (active) SetFocus(Window());
}

// --- the pointer ------------------------------------------------------------------------------

RECT TfMain::BoundsInClient(const TButton& button) const {
  RECT bounds = button.Bounds();
  if (&button == &bSelectApp) OffsetRect(&bounds, pDownload.Origin().x, pDownload.Origin().y);
  return bounds;
}

// The topmost control at a point of the client area that takes the pointer.
TfMain::PointerTarget TfMain::PartAt(POINT at) {
  for (TButton* button : {&bCancel, &cbRemember, &bSelectApp}) {
    const RECT bounds = BoundsInClient(*button);
    if (PtInRect(&bounds, at)) return {nullptr, button, nullptr};
  }
  for (TPanel* panel : {&pDownload, &pPlay})
    if (PtInRect(&panel->Bounds(), at)) return {panel, nullptr, nullptr};
  // The topmost label that shows something there takes the point; only a link acts on it.
  // lBy and lTags lie above lSite, and an empty label shows nothing.
  for (TLabel* label : {&lTranslateTo, &lTags, &lBy, &lSite, &lName}) {
    if (!label->Visible() || label->Caption().empty() || !PtInRect(&label->Bounds(), at)) continue;
    if (label->TakesPointer()) return {nullptr, nullptr, label};
    return {};
  }
  return {};
}

void TfMain::OnPointerDown(POINT at, bool left) {
  HideRememberTip();
  if (pressed_.button != nullptr || pressed_.label != nullptr) return;  // one press at a time
  const PointerTarget target = pressed_.panel != nullptr ? pressed_ : PartAt(at);
  if (target.panel != nullptr) {
    // A panel is one push button for every pointer button.
    ++target.panel->buttonsDown;
    pressed_ = target;
    SetCapture(Window());
    if (target.panel->onMouseDown) target.panel->onMouseDown();
    return;
  }
  if (!left || (target.button == nullptr && target.label == nullptr)) return;
  pressed_ = target;
  SetCapture(Window());
  if (target.button != nullptr) {
    if (target.button == &bSelectApp) SetFocusedControl(ChooserControl::bSelectApp);
    if (target.button == &cbRemember) SetFocusedControl(ChooserControl::cbRemember);
    if (target.button == &bCancel) SetFocusedControl(ChooserControl::bCancel);
    SetFocus(Window());
    target.button->SetPushed(true);
  }
}

// A release acts only after a press that this window saw: a drag from elsewhere, or the
// button-up left over from a double-click that closed a dialog, is no click.
void TfMain::OnPointerUp(POINT at, bool left) {
  if (TPanel* panel = pressed_.panel) {
    if (panel->buttonsDown > 0 && --panel->buttonsDown == 0) {
      pressed_ = {};
      if (GetCapture() == Window()) ReleaseCapture();
    }
    if (panel->onMouseUp) panel->onMouseUp();
    return;
  }
  if (!left || pressed_ == PointerTarget{}) return;
  const PointerTarget released = pressed_;
  pressed_ = {};
  if (GetCapture() == Window()) ReleaseCapture();
  const bool inside = PartAt(at) == released;
  if (released.button != nullptr) {
    released.button->SetPushed(false);
    if (inside) released.button->Click();
  } else if (released.label != nullptr && inside && released.label->onClick) {
    released.label->onClick();
  }
}

void TfMain::OnPointerMove(POINT at) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Window(), 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  const PointerTarget under = PartAt(at);
  if (pressed_.button != nullptr) pressed_.button->SetPushed(under == pressed_);
  if (under == hot_) return;
  const PointerTarget previous = hot_;
  hot_ = under;
  if (previous.button != nullptr) previous.button->SetHot(false);
  if (previous.label != nullptr && previous.label->onMouseLeave) previous.label->onMouseLeave();
  if (under.button != nullptr) under.button->SetHot(true);
  if (under.label != nullptr && under.label->onMouseEnter) under.label->onMouseEnter();
  if (under.button == &cbRemember)
    ArmRememberTip(true);
  else if (previous.button == &cbRemember)
    HideRememberTip();
}

// --- the tip of "Remember my choice" -------------------------------------------------------

// Shows after the system's tip delay (the double-click time, as tool tips wait), under the
// pointer or, when the focus brought it, under the check box.
void TfMain::ArmRememberTip(bool byPointer) {
  if (rememberTip_.Shown()) return;
  tipByPointer_ = byPointer;
  SetTimer(Window(), kTipShowTimer, GetDoubleClickTime(), nullptr);
}

void TfMain::ShowRememberTip() {
  KillTimer(Window(), kTipShowTimer);
  if (Window() == nullptr || !IsWindowVisible(Window())) return;
  POINT at;
  if (tipByPointer_) {
    GetCursorPos(&at);
    at.y += GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  } else {
    const RECT box = BoundsInClient(cbRemember);
    at = {box.left, box.bottom + 2};
    ClientToScreen(Window(), &at);
  }
  rememberTip_.Show(Window(), RememberTip(), at);
  SetTimer(Window(), kTipHideTimer, 10 * GetDoubleClickTime(), nullptr);
}

void TfMain::HideRememberTip() {
  if (Window() == nullptr) return;
  KillTimer(Window(), kTipShowTimer);
  KillTimer(Window(), kTipHideTimer);
  rememberTip_.Hide();
}

void TfMain::OnPointerLeave() {
  trackingLeave_ = false;
  OnPointerMove({-1, -1});
}

void TfMain::OnCaptureLost() {
  if (pressed_.panel != nullptr) pressed_.panel->buttonsDown = 0;
  if (pressed_.button != nullptr) pressed_.button->SetPushed(false);
  pressed_ = {};
}

bool TfMain::SetPointerCursor() {
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(Window(), &at);
  const TLabel* label = PartAt(at).label;
  if (label == nullptr) return false;
  SetCursor(LoadCursorA(nullptr, label->cursor));
  return true;
}

}  // namespace qv
