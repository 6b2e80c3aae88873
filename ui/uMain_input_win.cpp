// The chooser window's keyboard and focus: key preview, dialog navigation in the window's
// own order, the panels' focus outline, and the buttons' notifications.
#include <array>

#include "ui/uMain_win.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool Focusable(HWND window) { return window != nullptr && IsWindowVisible(window) && IsWindowEnabled(window); }

}  // namespace

// The window sees every key before the focused control, which gets it afterwards unless
// it moved the focus.
LRESULT TfMain::PreTranslate(MSG& message) {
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
        Navigate(message.wParam, backwards);
        return kPreTranslateDone;
      case VK_RETURN: {
        // Enter on a focused push button clicks it, as in dialogs.
        const HWND focus = GetFocus();
        if ((focus == bSelectApp || focus == bCancel) && !KeyIsDown(VK_MENU)) {
          SendMessageA(focus, BM_CLICK, 0, 0);
          return kPreTranslateDone;
        }
        break;
      }
    }
  } else if (message.message == WM_KEYUP) {
    FormKeyUp(message.wParam);
    if (Window() == nullptr) return kPreTranslateDone;
  }
  return kPreTranslateDispatch;
}

// Tab and Shift+Tab go through all controls in tab order; the arrow keys only among those
// that share the focused control's parent. Both wrap around.
bool TfMain::Navigate(WPARAM key, bool backwards) {
  const std::array<HWND, 5> order{pPlay.Handle(), pDownload.Handle(), bSelectApp, cbRemember, bCancel};
  const HWND focus = GetFocus();
  const HWND parent = GetParent(focus);
  std::vector<HWND> candidates;
  for (HWND control : order)
    if (Focusable(control) && (key == VK_TAB || GetParent(control) == parent)) candidates.push_back(control);
  if (candidates.empty()) return false;
  size_t at = 0;
  while (at < candidates.size() && candidates[at] != focus) ++at;
  size_t next;
  if (at == candidates.size())
    next = backwards ? candidates.size() - 1 : 0;
  else
    next = (at + (backwards ? candidates.size() - 1 : 1)) % candidates.size();
  if (candidates[next] == focus) return false;
  SetFocus(candidates[next]);
  return true;
}

// The panel that holds the window, itself included.
TPanel* TfMain::PanelHolding(HWND window) {
  for (TPanel* panel : {&pPlay, &pDownload})
    if (window == panel->Handle() || IsChild(panel->Handle(), window)) return panel;
  return nullptr;
}

// A panel counts as entered while the focus is on it or on a control inside it.
void TfMain::FocusChanged(HWND gaining) {
  TPanel* entered = PanelHolding(gaining);
  if (entered == enteredPanel_) return;
  TPanel* left = enteredPanel_;
  enteredPanel_ = entered;
  if (left == &pPlay) pPlayExit();
  if (left == &pDownload) pDownloadExit();
  if (entered == &pPlay) pPlayEnter();
  if (entered == &pDownload) pDownloadEnter();
}

void TfMain::OnCommand(WORD id, WORD code) {
  const auto control = static_cast<ChooserId>(id);
  if (code == BN_SETFOCUS) {
    if (const HWND window = GetDlgItem(control == ChooserId::bSelectApp ? pDownload.Handle() : Window(), id))
      FocusChanged(window);
    return;
  }
  if (code != BN_CLICKED) return;
  if (control == ChooserId::bSelectApp) bSelectAppClick();
  if (control == ChooserId::bCancel) bCancelClick();
}

// The focus comes back to the control that had it when the window was last active.
void TfMain::OnActivate(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Window(), focus)) lastFocus_ = focus;
    return;
  }
  SetFocus(Focusable(lastFocus_) ? lastFocus_ : pPlay.Handle());
}

}  // namespace qv
