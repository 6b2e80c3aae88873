// Module uMain: the chooser window TfMain, shown when the program is started with a torrent
// file or a magnet link and no program is remembered for that kind.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/AppIcon_win.h"
#include "platform/Desktop.h"
#include "platform/Font_win.h"
#include "platform/Gdi_win.h"
#include "platform/WindowBase_win.h"
#include "ui/Accessible_win.h"
#include "ui/ChooserActions.h"
#include "ui/Button_win.h"
#include "ui/ChooserIds.h"
#include "ui/FormLayout.h"
#include "ui/Label_win.h"
#include "ui/Panel_win.h"
#include "ui/Tooltip_win.h"

namespace qv {

// Module state, set by start-up and never changed afterwards: the first argument,
// unchanged, and whether it is a magnet link.
extern std::string TorrentParam;
extern bool IsMagnet;

class TfMain : public TWindowBase, public TControlHost, public ChooserView, public AccessibleHost {
 public:
  // unstartedProgram: the remembered program that this run could not start; not empty, the
  // window says so in lUnstarted.
  explicit TfMain(std::string unstartedProgram = {});
  ~TfMain() override;

  // Creates the window and its controls and runs FormCreate; the window stays hidden.
  void Create();
  // Shows the window, the panel that start-up chose focused.
  void Show();

  // --- start-up and the download client ----------------------------------------------
  void FormCreate();
  void SetDownloadHandler(const std::string& path) override;

  // --- controls ---------------------------------------------------------------------
  // All are drawn by the window; none has a window of its own.
  TLabel lName, lSite, lBy, lTags, lTranslateTo;
  TLabel lUnstarted;  // shown only when the remembered program could not be started
  TLabel lSize;       // under the name: what the torrent holds, or that the file is none
  TPanel pPlay;  // its frame shape sPlay is drawn by the panel
  TLabel Label1, lPlay, lPlayBy;
  TPanel pDownload;  // its frame shape sDownload is drawn by the panel
  TLabel Label4, lDownload, lDownloadBy, lAnotherApp;
  TButton bSelectApp;  // inside pDownload
  TButton cbRemember, bCancel;

  // --- event handlers -----------------------------------------------------------------
  void FormPaint(HDC dc, const RECT& area);
  void FormKeyDown(WPARAM key);
  void FormKeyUp(WPARAM key);
  void FormSysKeyDown(WPARAM key);
  void lPlayMouseDown(TPanel& panel);
  void lPlayMouseUp(TPanel& panel);
  void lRunPlayMouseUp();
  void sDownloadMouseUp();
  void pPlayEnter();
  void pPlayExit();
  void pDownloadEnter();
  void pDownloadExit();
  void bSelectAppClick();
  void bCancelClick();
  void lSiteClick();
  void lTranslateToClick();
  void lTranslateToMouseEnter(TLabel& label);
  void lTranslateToMouseLeave(TLabel& label);

  // --- ChooserView --------------------------------------------------------------------
  std::string TorrentParam() const override;
  bool IsMagnet() const override;
  std::string ExeName() const override;
  std::string DownloadHandler() const override { return FDownloadHandler; }
  bool RememberChecked() const override;
  std::string SiteText() const override { return lSite.Caption(); }
  ChooserControl FocusedControl() const override;
  void FocusControl(ChooserControl control) override;
  void Repaint(ChooserControl control) override;
  bool PanelPressed(ChooserControl panel) const override;
  void SetPanelPressed(ChooserControl panel, bool pressed) override;
  std::optional<std::string> RunOpenDialog(const std::string& fileName) override;
  std::optional<size_t> RunClientMenu(const std::vector<ClientMenuItem>& items) override;  // uMain_menu_win.cpp
  void ShowLaunchError(const std::string& message) override;
  void ShowRefusedClient(const std::string& message) override;
  void Close() override;
  void* Handle() const override { return TWindowBase::Handle(); }
  HWND Window() const { return TWindowBase::Handle(); }

  // --- TControlHost ---------------------------------------------------------------------
  void LabelChanged(TLabel& label) override;
  void InvalidateArea(const RECT& area) override;
  void InvalidateAll();

  // --- AccessibleHost (uMain_access_win.cpp): the drawn controls for screen readers --------
  HWND AccessibleWindow() const override { return Window(); }
  int AccessibleChildCount() const override;
  AccessibleElement DescribeElement(int childId) const override;
  int FocusedElement() const override;
  int ElementAt(POINT screen) const override;
  void DoDefaultAction(int childId) override;
  bool SelectElement(int childId, long flags) override;
  // The window's accessible object, made on first use (as WM_GETOBJECT makes it).
  IAccessible* AccessibleObject() { return accessible_.Object(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Invalidate(const RECT* area);  // the whole client area for none

  // Layout (uMain_layout_win.cpp).
  void CreateControls();
  void CreateFonts();
  void LayOut();
  void UpdateScrollBars();
  void ScrollTo(int vertical, int horizontal);
  void OnScroll(int bar, WORD request);
  void OnDpiChanged(int dpi, const RECT& suggested);
  Extent DesignClient(int dpi) const;
  int LabelRoom(TLabel TfMain::*label);
  SIZE FrameSize(int dpi) const;
  // The window's frame at a DPI, centred in the work area it opened in.
  RECT FrameInWorkArea(int dpi) const;
  // Painting (uMain_paint_win.cpp).
  void PaintWindow();
  void PaintContent(HDC dc, const RECT& area);
  // Input (uMain_input_win.cpp): keys, focus and the pointer.
  LRESULT PreTranslate(MSG& message);
  bool Navigate(WPARAM key, bool backwards);
  void SetFocusedControl(ChooserControl control);
  TPanel* PanelHolding(ChooserControl control);
  void FocusChanged();
  TButton* FocusedButton();
  void ButtonKey(UINT message, WPARAM key);
  void OnActivate(bool active);
  void OnPointerDown(POINT at, bool left);
  void OnPointerUp(POINT at, bool left);
  void OnPointerMove(POINT at);
  void OnPointerLeave();
  void OnCaptureLost();
  bool SetPointerCursor();
  // Automation (uMain_describe_win.cpp): the drawn controls as other programs see them.
  LRESULT DescribeControls(HWND replyTo);
  LRESULT ControlAt(POINT at);
  std::vector<std::pair<std::string, std::string>> FocusedParts() const override;
  // Accessibility (uMain_access_win.cpp).
  int ChildOf(ChooserControl control) const;
  int ChildShowing(const TLabel& label) const;
  void NotifyAccessible(DWORD event, int childId) const;
  void RunDefaultAction(int childId);
  // Colours (the palette, the title bar) and keyboard cues (uMain_paint_win.cpp).
  void ReadContrast();
  void ApplyTitleBarMode();
  bool ShowsFocusCues() const;
  void ShowFocusCues();
  void UpdateFocusCues(WORD action, WORD flags);
  // The tip of "Remember my choice" (uMain_input_win.cpp).
  void ArmRememberTip(bool byPointer);
  void HideRememberTip();
  void ShowRememberTip();

  // Fields of the window.
  std::string FDownloadHandler;
  std::string FByPrefix;
  std::string FTorrentName;
  std::string FUnstartedProgram;

  ChooserActions actions_;
  std::vector<FontHandle> fonts_;
  FontHandle formFont_, selectAppFont_, rememberFont_;
  MemoryDC measuring_{nullptr};  // texts are measured here: no window DC to ask the system for
  int dpi_ = 96;
  ScreenRect workArea_;   // of the monitor the window opened on
  bool flashing_ = false;  // the task-bar button flashes: the system refused the foreground
  int scrollY_ = 0, scrollX_ = 0;
  SIZE laidOutClient_{-1, -1};  // the client size of the last layout
  bool layingOut_ = false;
  ChooserControl focused_ = ChooserControl::pPlay;
  TPanel* enteredPanel_ = nullptr;
  // The pointer: the part under it, and the one that holds the capture after a press.
  struct PointerTarget {
    TPanel* panel = nullptr;
    TButton* button = nullptr;
    TLabel* label = nullptr;
    bool operator==(const PointerTarget& other) const {
      return panel == other.panel && button == other.button && label == other.label;
    }
  };
  PointerTarget PartAt(POINT at);
  RECT BoundsInClient(const TButton& button) const;
  PointerTarget hot_, pressed_;
  bool trackingLeave_ = false;
  TButton* keyPushed_ = nullptr;  // pushed by Space, clicked on its release
  bool linkKeyDown_ = false;      // Space went down on the focused link
  bool hideFocus_ = false;        // keyboard cues: focus rectangles hidden
  bool darkTitleBar_ = false;     // a dark title bar was asked for
  WindowIcons icons_;             // of the title bar
  AccessibleRoot accessible_{*this};
  TTooltip rememberTip_;
  bool tipByPointer_ = false;
};

// The registered messages that describe the drawn controls (ui/ControlDescription.h).
UINT DescribeControlsMessage();
UINT ControlAtMessage();

// The tip of "Remember my choice", translated: shown on hover and focus, and its description
// for screen readers.
std::string RememberTip();
// Posted by the accessible object: wParam is the child whose default action runs.
UINT DefaultActionMessage();
// Timers of the chooser window: the tip's delay before it shows, and its time shown.
inline constexpr UINT_PTR kTipShowTimer = 1, kTipHideTimer = 2;

// The application's one chooser window while it exists.
extern TfMain* fMain;

}  // namespace qv
