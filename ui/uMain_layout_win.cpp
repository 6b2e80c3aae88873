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

// Builds the chooser's controls from constant design tables and places them again whenever the
// DPI, the client size or the scroll position changes. CreateControls makes the controls,
// CreateFonts gives them fonts for dpi_, and LayOut, which measures captions in those fonts, sets
// their bounds. LayOut first lets UpdateScrollBars settle the bars and limit scrollX_ and
// scrollY_, then reads the client size that remains. ScrollTo and OnDpiChanged change the shared
// state and end in LayOut. The fonts in fonts_ stand in the same order as the label rows.
constexpr Extent kDesignClient{642, 242};
constexpr int kScrollLine = 8;

// Members are named by pointers to members, so one constant table serves any TfMain. Bounds count
// from the panel's inner edge when panel is set, otherwise from the window's client corner.
struct LabelDesign {
  TLabel TfMain::*label;
  TPanel TfMain::*panel;  // null: on the window itself
  ChooserId id;
  Bounds bounds;
  unsigned anchors;
  FontSpec font;
  const char* caption;  // the design text; translated unless it is an icon's symbol
  bool translate;
  // The width an auto-sized label may grow to before its text ends with an ellipsis: up to
  // the next control or its panel's edge; 0 for no limit.
  int room = 0;
};

// Auto-sized labels in a panel end 2 pixels before its inner edge; the download client's
// name ends before the drop-down button.
constexpr int kPanelWidth = 297;
constexpr int kPanelRoom = kPanelWidth - 2 * 1 - 64 - 2;
constexpr int kSelectAppLeft = 264;
constexpr int kGap = 4;
// The line about a program that could not start: in the band between the panels and the
// bottom row, ending before Cancel.
constexpr int kCancelLeft = 549;
constexpr int kUnstartedLeft = 16;
// The line of what the torrent holds: the last row of the name's place, which then ends
// above it.
constexpr int kNameTop = 24, kNameHeight = 97;
constexpr int kSizeHeight = 14, kSizeTop = kNameTop + kNameHeight - kSizeHeight;
constexpr int kNameHeightAboveSize = kSizeTop - 2 - kNameTop;

// Rows in creation order: a later control lies on top of earlier ones.
const std::array<LabelDesign, 14>& LabelDesigns() {
  static const std::array<LabelDesign, 14> designs{{
      {&TfMain::lName, nullptr, ChooserId::lName, {16, kNameTop, 610, kNameHeight}, kAnchorTopLeft | kAnchorRight,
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
       {"Segoe UI", 24, RUSSIAN_CHARSET}, TrMark("Play && Download"), true, kPanelRoom},
      {&TfMain::lPlayBy, &TfMain::pPlay, ChooserId::lPlayBy, {64, 44, 118, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("by Zantrope"), true, kPanelRoom},
      {&TfMain::Label4, &TfMain::pDownload, ChooserId::Label4, {16, 0, 35, 73}, kAnchorTopLeft,
       {"Wingdings 3", 64, SYMBOL_CHARSET}, ",", false},
      {&TfMain::lDownload, &TfMain::pDownload, ChooserId::lDownload, {64, 4, 161, 32}, kAnchorTopLeft,
       {"Segoe UI", 24, RUSSIAN_CHARSET}, TrMark("Download only"), true, kPanelRoom},
      {&TfMain::lDownloadBy, &TfMain::pDownload, ChooserId::lDownloadBy, {64, 44, 15, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("by "), true, kSelectAppLeft - kGap - 64},
      {&TfMain::lAnotherApp, &TfMain::pDownload, ChooserId::lAnotherApp, {80, 44, 140, 13}, kAnchorTopLeft,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, TrMark("another app. Click to select"), true},
      {&TfMain::lUnstarted, nullptr, ChooserId::lUnstarted, {kUnstartedLeft, 196, kCancelLeft - kGap - kUnstartedLeft, 14},
       kAnchorLeft | kAnchorRight | kAnchorBottom, {"Segoe UI", 11, DEFAULT_CHARSET}, "", false},
      // The font of the small texts above the name: the system makes it once for all of them.
      {&TfMain::lSize, nullptr, ChooserId::lSize, {16, kSizeTop, 610, kSizeHeight}, kAnchorTopLeft | kAnchorRight,
       {"Segoe UI", 11, RUSSIAN_CHARSET}, "", false},
  }};
  return designs;
}

struct WindowDesign {
  ChooserId id;
  Bounds bounds;
  unsigned anchors;
};
constexpr WindowDesign kPlayPanel{ChooserId::pPlay, {16, 128, kPanelWidth, 65}, kAnchorTopLeft};
constexpr WindowDesign kDownloadPanel{ChooserId::pDownload, {328, 128, kPanelWidth, 65}, kAnchorTopLeft};
constexpr WindowDesign kSelectApp{ChooserId::bSelectApp, {kSelectAppLeft, 44, 27, 17}, kAnchorTopLeft};
constexpr WindowDesign kRemember{ChooserId::cbRemember, {16, 213, 229, 17}, kAnchorLeft | kAnchorBottom};
constexpr WindowDesign kCancel{ChooserId::bCancel, {kCancelLeft, 205, 78, 25}, kAnchorRight | kAnchorBottom};

const FontSpec kFormFont{"MS Sans Serif", 11, DEFAULT_CHARSET};
const FontSpec kSelectAppFont{"Webdings", 13, SYMBOL_CHARSET};
const FontSpec kRememberFont{"Segoe UI", 11, DEFAULT_CHARSET};

RECT ToRect(const Bounds& b) { return {b.left, b.top, b.Right(), b.Bottom()}; }

// An auto-sized label's place: its text's size, no wider than its room (both at one DPI).
Bounds AutoSizedInRoom(const Bounds& design, Extent text, TextAlign align, int room) {
  // Only the width is limited: with a room of 229, a text 250 wide gets 229 and keeps its height.
  // A room of 0 leaves the width alone.
  if (room > 0) text.width = std::min(text.width, room);
  return AutoSized(design, text, align);
}

}  // namespace

// The client size that the anchors are measured against: at 144 DPI, 642 by 242 becomes 963 by
// 363.
Extent TfMain::DesignClient(int dpi) const {
  return {ScaleToDpi(kDesignClient.width, dpi), ScaleToDpi(kDesignClient.height, dpi)};
}

void TfMain::CreateControls() {
  pPlay.Create(*this, static_cast<int>(kPlayPanel.id));
  pDownload.Create(*this, static_cast<int>(kDownloadPanel.id));
  for (const LabelDesign& design : LabelDesigns()) {
    TPanel* panel = design.panel ? &(this->*design.panel) : nullptr;
    TLabel& label = this->*design.label;
    TControlHost& host = panel ? static_cast<TControlHost&>(*panel) : *this;
    const std::string caption = design.translate ? Tr(design.caption) : std::string(design.caption);
    label.Create(host, caption, ToRect(design.bounds), static_cast<int>(design.id));
    if (panel != nullptr) panel->AddLabel(label);
  }
  lTranslateTo.SetVisible(false);
  lAnotherApp.SetVisible(false);  // its text only serves SetDownloadHandler
  lUnstarted.SetVisible(false);   // start-up shows it when there is something to say
  lSize.SetVisible(false);        // likewise
  bSelectApp.Create(pDownload, "6", static_cast<int>(kSelectApp.id));
  pDownload.AddButton(bSelectApp);
  cbRemember.Create(*this, Tr("Remember my choice"), static_cast<int>(kRemember.id));
  bCancel.Create(*this, Tr("Cancel"), static_cast<int>(kCancel.id));
}

// Must run again after each change of dpi_ and before LayOut. The font objects stay owned by this
// window while the controls are handed plain handles, so every control gets a new handle in the
// same pass that replaces the fonts.
void TfMain::CreateFonts() {
  const auto& designs = LabelDesigns();
  fonts_.clear();
  for (const LabelDesign& design : designs) {
    TLabel& label = this->*design.label;
    fonts_.push_back(CreateUiFont(design.font, dpi_));
    // A label counts as a symbol only if its symbol face is installed; otherwise Windows would
    // substitute another font, where the same character looks different.
    const bool symbol = design.font.charset == SYMBOL_CHARSET && FontFamilyExists(design.font.face);
    label.SetFont(fonts_.back().Get(), ScaleToDpi(design.font.height, dpi_), symbol);
  }
  formFont_ = CreateUiFont(kFormFont, dpi_);
  rememberFont_ = CreateUiFont(kRememberFont, dpi_);
  const bool drawGlyph = !FontFamilyExists(kSelectAppFont.face);
  selectAppFont_ = CreateUiFont(drawGlyph ? kFormFont : kSelectAppFont, dpi_);
  bCancel.SetFont(formFont_.Get(), dpi_);
  cbRemember.SetFont(rememberFont_.Get(), dpi_);
  bSelectApp.SetFont(selectAppFont_.Get(), dpi_);
  // Without its symbol font the button draws its triangle itself.
  bSelectApp.SetGlyph(drawGlyph ? Glyph::DownTriangle : Glyph::None, ScaleToDpi(kSelectAppFont.height, dpi_));
}

// Rebuilds the label's font from its design row with an underline and puts it in the same slot of
// fonts_. The assignment replaces the font whose handle the label was given, so SetFont has to
// follow at once.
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

// Puts the plain font back from the design row, not from a saved copy, so it also fits a DPI that
// changed while the pointer was over the label.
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

// The room of an auto-sized label at the window's DPI. The tags share the top row with the
// site and the year: they end before whichever of those texts begins first.
int TfMain::LabelRoom(TLabel TfMain::*member) {
  const auto& designs = LabelDesigns();
  const auto design = std::find_if(designs.begin(), designs.end(), [&](const LabelDesign& d) { return d.label == member; });
  if (design == designs.end()) return 0;
  if (member != &TfMain::lTags) return ScaleToDpi(design->room, dpi_);
  const HDC measure = measuring_.Get();
  // Before the first layout there is no client width yet, so the design width stands in.
  int end = laidOutClient_.cx > 0 ? laidOutClient_.cx : DesignClient(dpi_).width;
  for (TLabel* neighbour : {&lSite, &lBy}) {
    if (!neighbour->Visible() || neighbour->Caption().empty()) continue;
    // The neighbours' text is taken where it lies now. In LayOut their rows come before lTags, so
    // both already have their new bounds; a table order with lTags first would use old ones.
    const RECT& text = neighbour->Shown(measure).extent;
    if (text.right > text.left) end = std::min<int>(end, text.left);
  }
  // With the nearest text starting at 200, 96 DPI and no scrolling, the room is 200 - 4 - 15 =
  // 181. It is at least 1, because 0 would mean no limit.
  return std::max(1, end - ScaleToDpi(kGap, dpi_) - (ScaleToDpi(design->bounds.left, dpi_) - scrollX_));
}

void TfMain::LayOut() {
  if (layingOut_ || Window() == nullptr) return;
  layingOut_ = true;
  UpdateScrollBars();
  RECT clientRect;
  GetClientRect(Window(), &clientRect);
  const Extent client{clientRect.right, clientRect.bottom};
  laidOutClient_ = {client.width, client.height};
  const Extent designClient = DesignClient(dpi_);
  const Extent scroll{scrollX_, scrollY_};
  const auto onForm = [&](const WindowDesign& design) {
    return ToRect(Anchored(ScaleToDpi(design.bounds, dpi_), design.anchors, designClient, client, scroll));
  };
  const HDC measure = measuring_.Get();
  for (const LabelDesign& design : LabelDesigns()) {
    TLabel& label = this->*design.label;
    Bounds bounds = ScaleToDpi(design.bounds, dpi_);
    if (design.label == &TfMain::lName && lSize.Visible()) {
      Bounds aboveSize = design.bounds;
      aboveSize.height = kNameHeightAboveSize;
      bounds = ScaleToDpi(aboveSize, dpi_);
    }
    const bool drawsGlyph = label.Style().glyph != Glyph::None && design.font.charset == SYMBOL_CHARSET &&
                            !FontFamilyExists(design.font.face);
    if (label.Style().autoSize && !drawsGlyph)
      bounds = AutoSizedInRoom(bounds, label.MeasureCaption(measure), label.Style().align, LabelRoom(design.label));
    if (design.panel) {
      const int inset = (this->*design.panel).InnerBorder();
      bounds.left += inset;
      bounds.top += inset;
      label.SetBounds(ToRect(bounds));
    } else {
      label.SetBounds(ToRect(Anchored(bounds, design.anchors, designClient, client, scroll)));
    }
  }
  pPlay.SetBounds(onForm(kPlayPanel));
  pDownload.SetBounds(onForm(kDownloadPanel));
  Bounds selectApp = ScaleToDpi(kSelectApp.bounds, dpi_);
  selectApp.left += pDownload.InnerBorder();
  selectApp.top += pDownload.InnerBorder();
  bSelectApp.SetBounds(ToRect(selectApp));
  cbRemember.SetBounds(onForm(kRemember));
  bCancel.SetBounds(onForm(kCancel));
  layingOut_ = false;
  InvalidateAll();
}

// Settles which bars show, then limits the offsets to what they can reach. The translation link
// ends at 272 + 13 = 285 in the design, below the client height of 242, so the window has to
// scroll once it is visible.
void TfMain::UpdateScrollBars() {
  // The range comes from the unscrolled places at the design client size; only the
  // bottom and right edges of top- and left-anchored controls count, which anchoring
  // leaves where they are.
  const Extent designClient = DesignClient(dpi_);
  std::vector<PlacedControl> placed;
  const HDC measure = measuring_.Get();
  for (const LabelDesign& design : LabelDesigns()) {
    // What lies in a panel is covered by the panel's own bounds, added below.
    if (design.panel) continue;
    TLabel& label = this->*design.label;
    Bounds bounds = ScaleToDpi(design.bounds, dpi_);
    if (label.Style().autoSize)
      bounds = AutoSizedInRoom(bounds, label.MeasureCaption(measure), label.Style().align, LabelRoom(design.label));
    placed.push_back({bounds, design.anchors, label.Visible()});
  }
  for (const WindowDesign* design : {&kPlayPanel, &kDownloadPanel, &kRemember, &kCancel})
    placed.push_back({ScaleToDpi(design->bounds, dpi_), design->anchors, true});
  const Extent range = ScrollRange(placed);
  const ScrollBars bars = NeededScrollBars(range, designClient, SystemMetricForDpi(SM_CXVSCROLL, dpi_),
                                           SystemMetricForDpi(SM_CYHSCROLL, dpi_));
  // Each bar shortens the page in the other direction: a horizontal one takes height, a vertical
  // one width.
  const int pageHeight = designClient.height - (bars.horizontal ? SystemMetricForDpi(SM_CYHSCROLL, dpi_) : 0);
  const int pageWidth = designClient.width - (bars.vertical ? SystemMetricForDpi(SM_CXVSCROLL, dpi_) : 0);
  // At 96 DPI a range of 285 and a page of 242 allow offsets from 0 to 43. When a bar goes away
  // its offset returns to 0, so nothing stays scrolled out of reach.
  scrollY_ = bars.vertical ? std::clamp(scrollY_, 0, range.height - pageHeight) : 0;
  scrollX_ = bars.horizontal ? std::clamp(scrollX_, 0, range.width - pageWidth) : 0;
  const auto apply = [&](int bar, bool shown, int extent, int page, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // The bar's maximum is inclusive, hence one less than the extent.
    info.nMax = extent - 1;
    info.nPage = static_cast<UINT>(page);
    info.nPos = position;
    ShowScrollBar(Window(), bar, shown);
    if (shown) SetScrollInfo(Window(), bar, &info, TRUE);
  };
  apply(SB_VERT, bars.vertical, range.height, pageHeight, scrollY_);
  apply(SB_HORZ, bars.horizontal, range.width, pageWidth, scrollX_);
}

// Only negative offsets are stopped here; the upper limit depends on the bars and is applied by
// UpdateScrollBars during LayOut.
void TfMain::ScrollTo(int vertical, int horizontal) {
  scrollY_ = std::max(0, vertical);
  scrollX_ = std::max(0, horizontal);
  LayOut();
}

// Serves both bars, as the horizontal requests have the same values as the vertical ones. Requests
// that move nothing, such as the end of scrolling, leave the layout alone.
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
    // The 32-bit track position is used because the scroll message itself carries only 16 bits.
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
  }
  // The last position shows the final page: with a maximum of 284 and a page of 242, that is 284 -
  // 242 + 1 = 43.
  position = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1));
  if (bar == SB_VERT)
    ScrollTo(position, scrollX_);
  else
    ScrollTo(scrollY_, position);
}

// The new DPI is stored first because the icons and fonts are made for it, and the fonts are ready
// before the resize, which may itself cause a layout. The last LayOut covers a suggested size
// equal to the present one.
void TfMain::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  icons_.Apply(Window(), dpi_);
  CreateFonts();
  SetWindowPos(Window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

}  // namespace qv
