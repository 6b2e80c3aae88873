// The chooser's drawn controls for screen readers and magnifiers: the elements of the
// window's accessible object (ui/Accessible_win.h) with their roles, names, states, places and
// default actions, and the WinEvents that tell readers of changes.
#include <algorithm>

#include "platform/Translate.h"
#include "ui/AccessibleText.h"
#include "ui/uMain_win.h"

namespace qv {
namespace {

// Child ids: the texts in reading order, then the controls in tab order; the lines added
// later (a program that could not start, what the torrent holds) come last, so that the
// others keep the numbers readers and scripts know them by.
enum Child : int {
  kClient = CHILDID_SELF,
  kTags,
  kSite,
  kYear,
  kName,
  kPlay,
  kDownload,
  kSelectApp,
  kRemember,
  kCancel,
  kTranslateTo,
  kUnstarted,
  kSize,
  // Ids run without gaps from 1 after the window's own 0, so the last id is also the count: kSize
  // is 12 and there are 12 children. An element added after kSize has to become the value here, or
  // it falls outside the reported count.
  kChildCount = kSize,
};

constexpr UINT WM_QV_DEFAULT_ACTION = WM_APP + 0x101;

// A null target window means screen coordinates. The rectangle goes through as two points in one
// call, which lets Windows keep left and right in order in a mirrored window.
RECT OnScreen(HWND window, RECT rect) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

std::string RememberTip() {
  return Tr("Hold Shift while opening to see this window again.\n"
            "To change the remembered choice, open Quorvane settings in the Start menu.");
}

// With no control focused the answer is the window itself (id 0), so callers need no separate case
// for None.
int TfMain::ChildOf(ChooserControl control) const {
  switch (control) {
    case ChooserControl::pPlay: return kPlay;
    case ChooserControl::pDownload: return kDownload;
    case ChooserControl::bSelectApp: return kSelectApp;
    case ChooserControl::cbRemember: return kRemember;
    case ChooserControl::bCancel: return kCancel;
    case ChooserControl::lTranslateTo: return kTranslateTo;
    case ChooserControl::None: break;
  }
  return kClient;
}

// The element whose name shows the label's text.
int TfMain::ChildShowing(const TLabel& label) const {
  if (&label == &lTags) return kTags;
  if (&label == &lSite) return kSite;
  if (&label == &lBy) return kYear;
  if (&label == &lName) return kName;
  // Both captions of a panel lead to the one button element, since its name is joined from the
  // two. A change to either label therefore concerns the same id.
  if (&label == &lPlay || &label == &lPlayBy) return kPlay;
  if (&label == &lDownload || &label == &lDownloadBy) return kDownload;
  if (&label == &lTranslateTo) return kTranslateTo;
  if (&label == &lUnstarted) return kUnstarted;
  if (&label == &lSize) return kSize;
  return kClient;
}

// Without a reader listening this costs one call into user32.
void TfMain::NotifyAccessible(DWORD event, int childId) const {
  if (Window() != nullptr && IsWindowVisible(Window())) NotifyWinEvent(event, Window(), OBJID_CLIENT, childId);
}

int TfMain::AccessibleChildCount() const { return kChildCount; }

// The switch at the end picks one of the lambdas, which all fill the same element, and some cases
// then overwrite or extend single fields. An id outside the enum returns the element as it was
// constructed.
AccessibleElement TfMain::DescribeElement(int childId) const {
  AccessibleElement element;
  const HWND window = Window();
  const bool windowFocused = GetFocus() == window;
  // The controls are drawn in one window, so focus takes two facts: the window has the keyboard
  // and focused_ names the control. While another window is active the control stays focusable but
  // is not reported as focused.
  const auto focusState = [&](ChooserControl control) -> long {
    return STATE_SYSTEM_FOCUSABLE | (windowFocused && focused_ == control ? STATE_SYSTEM_FOCUSED : 0);
  };
  RECT client;
  GetClientRect(window, &client);
  const auto text = [&](const TLabel& label, long role) {
    element.role = role;
    // Ampersands are stripped only where the label draws them as accelerator marks; elsewhere they
    // belong to the text and the reader should hear them.
    element.name = CollapseBlanks(label.Style().showAccelChar ? StripAccelerators(label.Caption()) : label.Caption());
    element.screen = OnScreen(window, label.Bounds());
    // This assigns the state, while the lines below only add flags to it. Anything a caller wants
    // to add has to come after this lambda has run.
    element.state = role == ROLE_SYSTEM_LINK ? STATE_SYSTEM_LINKED : STATE_SYSTEM_READONLY;
    RECT shown;
    if (!label.Visible() || label.Caption().empty())
      element.state |= STATE_SYSTEM_INVISIBLE;
    else if (!IntersectRect(&shown, &label.Bounds(), &client))
      element.state |= STATE_SYSTEM_OFFSCREEN;
    // The hot label is matched by address, so two labels with equal captions are not confused.
    if (hot_.label == &label) element.state |= STATE_SYSTEM_HOTTRACKED;
    // Tests the flag set above, so a hidden or empty link offers no action.
    if (role == ROLE_SYSTEM_LINK && !(element.state & STATE_SYSTEM_INVISIBLE)) element.defaultAction = Tr("Open");
  };
  const auto panel = [&](const TPanel& panel, const TLabel& title, const TLabel& by, ChooserControl control) {
    element.role = ROLE_SYSTEM_PUSHBUTTON;
    element.name = JoinedName({StripAccelerators(title.Caption()),
                               by.Style().showAccelChar ? StripAccelerators(by.Caption()) : by.Caption()});
    element.screen = OnScreen(window, panel.Bounds());
    element.state = focusState(control) | (panel.Pressed() ? STATE_SYSTEM_PRESSED : 0) |
                    (hot_.panel == &panel ? STATE_SYSTEM_HOTTRACKED : 0);
    element.defaultAction = Tr("Press");
  };
  const auto button = [&](const TButton& button, ChooserControl control) {
    element.role = button.Kind() == ButtonKind::CheckBox ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
    element.name = CollapseBlanks(StripAccelerators(button.Caption()));
    element.screen = OnScreen(window, BoundsInClient(button));
    element.state = focusState(control) | (button.Pushed() ? STATE_SYSTEM_PRESSED : 0) |
                    (hot_.button == &button ? STATE_SYSTEM_HOTTRACKED : 0) |
                    (button.Checked() ? STATE_SYSTEM_CHECKED : 0);
    if (button.Kind() == ButtonKind::CheckBox)
      element.defaultAction = button.Checked() ? Tr("Uncheck") : Tr("Check");
    else
      element.defaultAction = Tr("Press");
  };
  switch (childId) {
    case kClient: {
      element.role = ROLE_SYSTEM_CLIENT;
      // The whole title, however long: the buffer follows its length.
      std::string caption(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
      // The buffer has one character more than the reported length, for the terminating null.
      // GetWindowTextA returns the count copied without that null, so the resize drops it along
      // with any excess, as the reported length may be larger than the text. A failure returns 0
      // and gives an empty name.
      caption.resize(static_cast<size_t>(std::max(0, GetWindowTextA(window, caption.data(), static_cast<int>(caption.size())))));
      element.name = caption;
      element.screen = OnScreen(window, client);
      element.state = STATE_SYSTEM_FOCUSABLE | (windowFocused && focused_ == ChooserControl::None ? STATE_SYSTEM_FOCUSED : 0);
      break;
    }
    case kTags: text(lTags, ROLE_SYSTEM_STATICTEXT); break;
    case kSite: text(lSite, ROLE_SYSTEM_LINK); break;
    case kYear: text(lBy, ROLE_SYSTEM_STATICTEXT); break;
    case kName: text(lName, ROLE_SYSTEM_STATICTEXT); break;
    case kPlay: panel(pPlay, lPlay, lPlayBy, ChooserControl::pPlay); break;
    case kDownload: panel(pDownload, lDownload, lDownloadBy, ChooserControl::pDownload); break;
    case kSelectApp:
      button(bSelectApp, ChooserControl::bSelectApp);
      element.name = Tr("Select the download client");  // its caption is a symbol
      break;
    case kRemember:
      button(cbRemember, ChooserControl::cbRemember);
      element.description = RememberTip();
      break;
    case kCancel: button(bCancel, ChooserControl::bCancel); break;
    case kTranslateTo:
      text(lTranslateTo, ROLE_SYSTEM_LINK);
      // Added after text() because that assigns the state afresh. A hidden link is not even
      // focusable, matching SelectElement, which refuses it.
      if (!(element.state & STATE_SYSTEM_INVISIBLE)) element.state |= focusState(ChooserControl::lTranslateTo);
      break;
    case kUnstarted: text(lUnstarted, ROLE_SYSTEM_STATICTEXT); break;
    case kSize: text(lSize, ROLE_SYSTEM_STATICTEXT); break;
  }
  return element;
}

// -1 means the keyboard is in another window; 0 means this window has it but none of its controls
// does.
int TfMain::FocusedElement() const {
  if (GetFocus() != Window()) return -1;
  return ChildOf(focused_);
}

// Returns -1 outside the client area and the window's own id over bare background. Panels and
// buttons are tried before the labels, so a point on a panel's caption gives the panel's button.
int TfMain::ElementAt(POINT screen) const {
  POINT at = screen;
  ScreenToClient(Window(), &at);
  RECT client;
  GetClientRect(Window(), &client);
  if (!PtInRect(&client, at)) return -1;
  const PointerTarget target = const_cast<TfMain*>(this)->PartAt(at);
  if (target.panel == &pPlay) return kPlay;
  if (target.panel == &pDownload) return kDownload;
  if (target.button == &bSelectApp) return kSelectApp;
  if (target.button == &cbRemember) return kRemember;
  if (target.button == &bCancel) return kCancel;
  // The topmost text that shows there, links included.
  for (const TLabel* label : {&lSize, &lUnstarted, &lTranslateTo, &lTags, &lBy, &lSite, &lName})
    if (label->Visible() && !label->Caption().empty() && PtInRect(&label->Bounds(), at)) return ChildShowing(*label);
  return kClient;
}

// Readers wait for the answer, so the action runs after it, as a click would.
void TfMain::DoDefaultAction(int childId) { PostMessageA(Window(), WM_QV_DEFAULT_ACTION, static_cast<WPARAM>(childId), 0); }

// Runs when the posted message arrives, so the window may have changed since the reader asked; the
// links are checked again for that reason. Ids of plain texts and of the window itself do nothing.
void TfMain::RunDefaultAction(int childId) {
  switch (childId) {
    case kPlay:
      // A panel has no single click call, so the press and the release are replayed in the order a
      // mouse gives them. Both panels share the press handler and differ in the release.
      lPlayMouseDown(pPlay);
      lRunPlayMouseUp();
      break;
    case kDownload:
      lPlayMouseDown(pDownload);
      sDownloadMouseUp();
      break;
    case kSelectApp: bSelectApp.Click(); break;
    case kRemember: cbRemember.Click(); break;
    case kCancel: bCancel.Click(); break;
    case kSite:
      if (!lSite.Caption().empty()) lSiteClick();
      break;
    case kTranslateTo:
      if (lTranslateTo.Visible()) lTranslateToClick();
      break;
  }
}

// Only taking the focus is supported: flags without SELFLAG_TAKEFOCUS are refused, and others
// given with it are ignored.
bool TfMain::SelectElement(int childId, long flags) {
  if ((flags & SELFLAG_TAKEFOCUS) == 0) return false;
  for (const ChooserControl control : {ChooserControl::pPlay, ChooserControl::pDownload, ChooserControl::bSelectApp,
                                       ChooserControl::cbRemember, ChooserControl::bCancel,
                                       ChooserControl::lTranslateTo}) {
    // Searches ChildOf backwards instead of keeping a second table, so the two mappings cannot
    // drift apart. Texts, the site link and the window match no control and end in false.
    if (ChildOf(control) != childId) continue;
    if (control == ChooserControl::lTranslateTo && !lTranslateTo.Visible()) return false;
    // Both calls are needed: the first chooses among the drawn controls, the second brings the
    // keyboard to the window that holds them.
    SetFocusedControl(control);
    SetFocus(Window());
    return true;
  }
  return false;
}

// The constant is local to this file, so code elsewhere that has to recognise the message gets its
// number here.
UINT DefaultActionMessage() { return WM_QV_DEFAULT_ACTION; }

}  // namespace qv
