// The chooser's drawn controls as other programs see them: what a control window would tell
// (its text, place, visibility, focus and check state) and which control lies at a point.
#include "platform/Gdi_win.h"
#include "ui/ControlDescription.h"
#include "ui/uMain_win.h"

namespace qv {
namespace {

// Reports the drawn controls to another program, which sees only one window. DescribeControls
// collects a record for each control, encodes the list into one string and sends it to the asker
// as WM_COPYDATA; ControlAt answers with a single id. Places are given in the window's client
// coordinates, so anything inside a panel is first moved by that panel's origin. The two message
// functions supply the numbers by which such questions can be recognised.
Bounds ToBounds(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

RECT InPanel(const TPanel& panel, RECT rect) {
  OffsetRect(&rect, panel.Origin().x, panel.Origin().y);
  return rect;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "\n" : "") + lines[i];
  return joined;
}

// A label as other programs see it: its place, and where and how its caption shows there.
ControlDescription DescribeLabel(HDC dc, const TLabel& label, const TPanel* panel) {
  const TLabel::ShownText& shown = label.Shown(dc);
  RECT place = label.Bounds(), text = shown.extent;
  if (panel != nullptr) {
    place = InPanel(*panel, place);
    // A label that shows no text keeps its empty extent; moving it by the panel's origin would
    // give it a position that means nothing.
    if (!IsRectEmpty(&text)) text = InPanel(*panel, text);
  }
  return {label.Id(), label.Visible(), false, false, ToBounds(place), label.Caption(), ToBounds(text),
          JoinLines(shown.lines)};
}

}  // namespace

// The name is registered on the first call and the number kept. Windows gives every process in the
// session the same number for the same name.
UINT DescribeControlsMessage() {
  static const UINT message = RegisterWindowMessageA(kDescribeControlsMessage);
  return message;
}

UINT ControlAtMessage() {
  static const UINT message = RegisterWindowMessageA(kControlAtMessage);
  return message;
}

LRESULT TfMain::DescribeControls(HWND replyTo) {
  const ChooserControl focus = FocusedControl();
  std::vector<ControlDescription> controls;
  WindowDC screen(Window());
  for (TLabel* label : {&lName, &lSite, &lBy, &lTags, &lTranslateTo, &lUnstarted, &lSize})
    controls.push_back(DescribeLabel(screen.Get(), *label, nullptr));
  for (TPanel* panel : {&pPlay, &pDownload}) {
    const bool focused = focus == (panel == &pPlay ? ChooserControl::pPlay : ChooserControl::pDownload);
    controls.push_back({panel->Id(), true, focused, false, ToBounds(panel->Bounds()), "", {}, ""});
    for (const TLabel* label : panel->Labels()) controls.push_back(DescribeLabel(screen.Get(), *label, panel));
  }
  const std::pair<TButton*, ChooserControl> buttons[] = {{&bSelectApp, ChooserControl::bSelectApp},
                                                         {&cbRemember, ChooserControl::cbRemember},
                                                         {&bCancel, ChooserControl::bCancel}};
  for (const auto& [button, control] : buttons) {
    const RECT place = BoundsInClient(*button);
    RECT text = button->CaptionExtent(screen.Get());
    if (!IsRectEmpty(&text)) OffsetRect(&text, place.left - button->Bounds().left, place.top - button->Bounds().top);
    controls.push_back({button->Id(), true, focus == control, button->Checked(), ToBounds(place), button->Caption(),
                        ToBounds(text), button->Caption()});
  }
  const std::string encoded = EncodeControls(controls);
  COPYDATASTRUCT data{kControlsCopyDataTag, static_cast<DWORD>(encoded.size()), const_cast<char*>(encoded.data())};
  // The asker may be another process: one that hangs must not freeze this window.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(replyTo, WM_COPYDATA, reinterpret_cast<WPARAM>(Window()), reinterpret_cast<LPARAM>(&data),
                           SMTO_ABORTIFHUNG, 2000, &answer))
    return 0;
  return static_cast<LRESULT>(answer);
}

LRESULT TfMain::ControlAt(POINT at) {
  const PointerTarget target = PartAt(at);
  if (target.button != nullptr) return target.button->Id();
  if (target.panel != nullptr) return target.panel->Id();
  for (TLabel* label : {&lSize, &lUnstarted, &lTranslateTo, &lTags, &lBy, &lSite, &lName})
    if (label->Visible() && PtInRect(&label->Bounds(), at)) return label->Id();
  return 0;
}

// Innermost part first: bSelectApp is followed by the panel that holds it.
std::vector<std::pair<std::string, std::string>> TfMain::FocusedParts() const {
  switch (focused_) {
    case ChooserControl::pPlay: return {{"TPanel", pPlay.Name()}};
    case ChooserControl::pDownload: return {{"TPanel", pDownload.Name()}};
    case ChooserControl::bSelectApp: return {{"TButton", bSelectApp.Name()}, {"TPanel", pDownload.Name()}};
    case ChooserControl::cbRemember: return {{"TCheckBox", cbRemember.Name()}};
    case ChooserControl::bCancel: return {{"TButton", bCancel.Name()}};
    case ChooserControl::lTranslateTo: return {{"TLabel", lTranslateTo.Name()}};
    case ChooserControl::None: break;
  }
  return {};
}

}  // namespace qv
