// The chooser window's layout: the controls' design positions (96-DPI pixels), fonts and
// anchors, scaled to the monitor's DPI; and the automatic scroll bars.
#include <algorithm>
#include <array>

#include "platform/Gdi_win.h"
#include "platform/Translate.h"
#include "platform/Window_win.h"
#include "ui/uMain_win.h"

namespace qv {
namespace {

constexpr Extent kDesignClient{642, 242};
constexpr int kScrollLine = 8;

struct LabelDesign {
  TLabel TfMain::*label;
  TPanel TfMain::*panel;  // null: on the window itself
  ChooserId id;
  Bounds bounds;
  unsigned anchors;
  FontSpec font;
  const char* caption;  // the design text; translated unless it is an icon's symbol
  bool translate;
};

// Rows in creation order: a later control lies on top of earlier ones.
const std::array<LabelDesign, 12>& LabelDesigns() {
  static const std::array<LabelDesign, 12> designs{{
      {&TfMain::lName, nullptr, ChooserId::lName, {16, 24, 610, 97}, kAnchorTopLeft | kAnchorRight,
       {"Cambria", 28, DEFAULT_CHARSET}, "", false},
      {&TfMain::lSite, nullptr, ChooserId::lSite, {104, 8, 434, 14}, kAnchorTopLeft | kAnchorRight,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, "", false},
      {&TfMain::lBy, nullptr, ChooserId::lBy, {473, 8, 163, 14}, kAnchorTop | kAnchorRight,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, "", false},
      {&TfMain::lTags, nullptr, ChooserId::lTags, {15, 8, 123, 13}, kAnchorTopLeft, {"Segoe UI", 11, RUSSIAN_CHARSET}, "", false},
      {&TfMain::lTranslateTo, nullptr, ChooserId::lTranslateTo, {481, 272, 63, 13}, kAnchorTop | kAnchorRight,
       {"Segoe UI", 11, DEFAULT_CHARSET}, TrMark("Translate to "), true},
      {&TfMain::Label1, &TfMain::pPlay, ChooserId::Label1, {0, 0, 64, 65}, kAnchorTopLeft,
       {"Webdings", 64, SYMBOL_CHARSET}, "4", false},
      {&TfMain::lPlay, &TfMain::pPlay, ChooserId::lPlay, {64, 4, 184, 32}, kAnchorTopLeft,
       {"Segoe UI", 24, RUSSIAN_CHARSET}, TrMark("Play && Download"), true},
      {&TfMain::lPlayBy, &TfMain::pPlay, ChooserId::lPlayBy, {64, 44, 118, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("by Zantrope"), true},
      {&TfMain::Label4, &TfMain::pDownload, ChooserId::Label4, {16, 0, 35, 73}, kAnchorTopLeft,
       {"Wingdings 3", 64, SYMBOL_CHARSET}, ",", false},
      {&TfMain::lDownload, &TfMain::pDownload, ChooserId::lDownload, {64, 4, 161, 32}, kAnchorTopLeft,
       {"Segoe UI", 24, RUSSIAN_CHARSET}, TrMark("Download only"), true},
      {&TfMain::lDownloadBy, &TfMain::pDownload, ChooserId::lDownloadBy, {64, 44, 15, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("by "), true},
      {&TfMain::lAnotherApp, &TfMain::pDownload, ChooserId::lAnotherApp, {80, 44, 140, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("another app. Click to select"), true},
  }};
  return designs;
}

struct WindowDesign {
  ChooserId id;
  Bounds bounds;
  unsigned anchors;
};
constexpr WindowDesign kPlayPanel{ChooserId::pPlay, {16, 128, 297, 65}, kAnchorTopLeft};
constexpr WindowDesign kDownloadPanel{ChooserId::pDownload, {328, 128, 297, 65}, kAnchorTopLeft};
constexpr WindowDesign kSelectApp{ChooserId::bSelectApp, {264, 44, 27, 17}, kAnchorTopLeft};
constexpr WindowDesign kRemember{ChooserId::cbRemember, {16, 213, 229, 17}, kAnchorLeft | kAnchorBottom};
constexpr WindowDesign kCancel{ChooserId::bCancel, {549, 205, 78, 25}, kAnchorRight | kAnchorBottom};

const FontSpec kFormFont{"MS Sans Serif", 11, DEFAULT_CHARSET};
const FontSpec kSelectAppFont{"Webdings", 13, SYMBOL_CHARSET};
const FontSpec kRememberFont{"Segoe UI", 11, DEFAULT_CHARSET};

RECT ToRect(const Bounds& b) { return {b.left, b.top, b.Right(), b.Bottom()}; }

HWND CreateButton(HWND parent, ChooserId id, const char* name, const std::string& text, DWORD style) {
  const HWND button = CreateWindowExA(0, "BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | style,
                                      0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      GetModuleHandleA(nullptr), nullptr);
  SetControlName(button, name);
  return button;
}

void Place(HWND window, const Bounds& b) {
  SetWindowPos(window, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

Extent TfMain::DesignClient() const {
  return {ScaleToDpi(kDesignClient.width, dpi_), ScaleToDpi(kDesignClient.height, dpi_)};
}

void TfMain::CreateControls() {
  const HWND form = Window();
  // Each panel is created right before its first label, in the order of the design.
  for (const LabelDesign& design : LabelDesigns()) {
    TPanel* panel = design.panel ? &(this->*design.panel) : nullptr;
    if (panel != nullptr && panel->Handle() == nullptr) {
      const WindowDesign& place = panel == &pPlay ? kPlayPanel : kDownloadPanel;
      panel->Create(form, ToRect(place.bounds), static_cast<int>(place.id));
    }
    TLabel& label = this->*design.label;
    TLabelHost& host = panel ? static_cast<TLabelHost&>(*panel) : *this;
    const std::string caption = design.translate ? Tr(design.caption) : std::string(design.caption);
    label.Create(host, panel ? panel->Handle() : form, caption, ToRect(design.bounds), static_cast<int>(design.id));
    if (panel != nullptr) panel->AddLabel(label);
  }
  lTranslateTo.SetVisible(false);
  lAnotherApp.SetVisible(false);  // its text only serves SetDownloadHandler
  bSelectApp = CreateButton(pDownload.Handle(), kSelectApp.id, "bSelectApp", "6", BS_PUSHBUTTON);
  cbRemember = CreateButton(form, kRemember.id, "cbRemember", Tr("Remember my choice"), BS_AUTOCHECKBOX);
  bCancel = CreateButton(form, kCancel.id, "bCancel", Tr("Cancel"), BS_PUSHBUTTON);
}

void TfMain::CreateFonts() {
  const auto& designs = LabelDesigns();
  fonts_.clear();
  for (const LabelDesign& design : designs) {
    TLabel& label = this->*design.label;
    fonts_.push_back(CreateUiFont(design.font, dpi_));
    const bool symbol = design.font.charset == SYMBOL_CHARSET && FontFamilyExists(design.font.face);
    label.SetFont(fonts_.back().Get(), ScaleToDpi(design.font.height, dpi_), symbol);
  }
  formFont_ = CreateUiFont(kFormFont, dpi_);
  rememberFont_ = CreateUiFont(kRememberFont, dpi_);
  selectAppGlyphDrawn_ = !FontFamilyExists(kSelectAppFont.face);
  selectAppFont_ = CreateUiFont(selectAppGlyphDrawn_ ? kFormFont : kSelectAppFont, dpi_);
  SendMessageA(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.Get()), FALSE);
  SendMessageA(bCancel, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.Get()), FALSE);
  SendMessageA(cbRemember, WM_SETFONT, reinterpret_cast<WPARAM>(rememberFont_.Get()), FALSE);
  SendMessageA(bSelectApp, WM_SETFONT, reinterpret_cast<WPARAM>(selectAppFont_.Get()), FALSE);
  // Without its symbol font the button draws its triangle itself, over an empty caption.
  SetWindowTextA(bSelectApp, selectAppGlyphDrawn_ ? "" : "6");
}

void TfMain::lTranslateToMouseEnter(TLabel& label) {
  const auto& designs = LabelDesigns();
  for (size_t i = 0, font = 0; i < designs.size(); ++i) {
    if (&(this->*designs[i].label) == &label) {
      FontSpec spec = designs[i].font;
      spec.underline = true;
      fonts_[font] = CreateUiFont(spec, dpi_);
      label.SetFont(fonts_[font].Get(), ScaleToDpi(spec.height, dpi_));
      return;
    }
    ++font;
  }
}

void TfMain::lTranslateToMouseLeave(TLabel& label) {
  const auto& designs = LabelDesigns();
  for (size_t i = 0, font = 0; i < designs.size(); ++i) {
    if (&(this->*designs[i].label) == &label) {
      fonts_[font] = CreateUiFont(designs[i].font, dpi_);
      label.SetFont(fonts_[font].Get(), ScaleToDpi(designs[i].font.height, dpi_));
      return;
    }
    ++font;
  }
}

void TfMain::LayOut() {
  if (layingOut_ || Window() == nullptr) return;
  layingOut_ = true;
  UpdateScrollBars();
  RECT clientRect;
  GetClientRect(Window(), &clientRect);
  const Extent client{clientRect.right, clientRect.bottom};
  laidOutClient_ = {client.width, client.height};
  const Extent designClient = DesignClient();
  const Extent scroll{scrollX_, scrollY_};
  WindowDC screen(Window());
  for (const LabelDesign& design : LabelDesigns()) {
    TLabel& label = this->*design.label;
    Bounds bounds = ScaleToDpi(design.bounds, dpi_);
    const bool drawsGlyph = label.Style().glyph != Glyph::None && design.font.charset == SYMBOL_CHARSET &&
                            !FontFamilyExists(design.font.face);
    if (label.Style().autoSize && !drawsGlyph)
      bounds = AutoSized(bounds, label.MeasureCaption(screen.Get()), label.Style().align);
    if (design.panel) {
      const int inset = (this->*design.panel).InnerBorder();
      bounds.left += inset;
      bounds.top += inset;
      Place(label.Handle(), bounds);
    } else {
      Place(label.Handle(), Anchored(bounds, design.anchors, designClient, client, scroll));
    }
  }
  Place(pPlay.Handle(), Anchored(ScaleToDpi(kPlayPanel.bounds, dpi_), kPlayPanel.anchors, designClient, client, scroll));
  Place(pDownload.Handle(),
        Anchored(ScaleToDpi(kDownloadPanel.bounds, dpi_), kDownloadPanel.anchors, designClient, client, scroll));
  Bounds selectApp = ScaleToDpi(kSelectApp.bounds, dpi_);
  selectApp.left += pDownload.InnerBorder();
  selectApp.top += pDownload.InnerBorder();
  Place(bSelectApp, selectApp);
  Place(cbRemember, Anchored(ScaleToDpi(kRemember.bounds, dpi_), kRemember.anchors, designClient, client, scroll));
  Place(bCancel, Anchored(ScaleToDpi(kCancel.bounds, dpi_), kCancel.anchors, designClient, client, scroll));
  layingOut_ = false;
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TfMain::UpdateScrollBars() {
  // The range comes from the unscrolled places at the design client size; only the
  // bottom and right edges of top- and left-anchored controls count, which anchoring
  // leaves where they are.
  const Extent designClient = DesignClient();
  std::vector<PlacedControl> placed;
  WindowDC screen(Window());
  for (const LabelDesign& design : LabelDesigns()) {
    if (design.panel) continue;
    TLabel& label = this->*design.label;
    Bounds bounds = ScaleToDpi(design.bounds, dpi_);
    if (label.Style().autoSize) bounds = AutoSized(bounds, label.MeasureCaption(screen.Get()), label.Style().align);
    placed.push_back({bounds, design.anchors, label.Visible()});
  }
  for (const WindowDesign* design : {&kPlayPanel, &kDownloadPanel, &kRemember, &kCancel})
    placed.push_back({ScaleToDpi(design->bounds, dpi_), design->anchors, true});
  const Extent range = ScrollRange(placed);
  const ScrollBars bars = NeededScrollBars(range, designClient, SystemMetricForDpi(SM_CXVSCROLL, dpi_),
                                           SystemMetricForDpi(SM_CYHSCROLL, dpi_));
  const int pageHeight = designClient.height - (bars.horizontal ? SystemMetricForDpi(SM_CYHSCROLL, dpi_) : 0);
  const int pageWidth = designClient.width - (bars.vertical ? SystemMetricForDpi(SM_CXVSCROLL, dpi_) : 0);
  scrollY_ = bars.vertical ? std::clamp(scrollY_, 0, range.height - pageHeight) : 0;
  scrollX_ = bars.horizontal ? std::clamp(scrollX_, 0, range.width - pageWidth) : 0;
  const auto apply = [&](int bar, bool shown, int extent, int page, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMax = extent - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    ShowScrollBar(Window(), bar, shown);
    if (shown) SetScrollInfo(Window(), bar, &info, TRUE);
  };
  apply(SB_VERT, bars.vertical, range.height, pageHeight, scrollY_);
  apply(SB_HORZ, bars.horizontal, range.width, pageWidth, scrollX_);
}

void TfMain::ScrollTo(int vertical, int horizontal) {
  scrollY_ = std::max(0, vertical);
  scrollX_ = std::max(0, horizontal);
  LayOut();
}

void TfMain::OnScroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(Window(), bar, &info)) return;
  int position = info.nPos;
  const int page = static_cast<int>(info.nPage);
  switch (request) {
    case SB_LINEUP: position -= ScaleToDpi(kScrollLine, dpi_); break;
    case SB_LINEDOWN: position += ScaleToDpi(kScrollLine, dpi_); break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
  }
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
  if (bar == SB_VERT)
    ScrollTo(position, scrollX_);
  else
    ScrollTo(scrollY_, position);
}

void TfMain::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  CreateFonts();
  SetWindowPos(Window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  backgroundHeight_ = -1;
  LayOut();
}

}  // namespace qv
