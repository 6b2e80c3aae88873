// What the chooser window's controls do: the press and release looks of the two panels, the
// Play and Download actions, client picking, the keyboard rules, closing and the two links.
// The decisions live here, free of any window, so that they run on the in-memory registry
// and a recording shell; the window (TfMain) implements ChooserView and routes its events to
// the ChooserActions method of the same name.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ClientMenu.h"

namespace qv {

// The controls that the actions look at or change. None: the focus is elsewhere.
enum class ChooserControl { None, pPlay, pDownload, bSelectApp, cbRemember, bCancel, lTranslateTo };

// Virtual-key codes the keyboard rules react to (the window passes its key codes unchanged).
inline constexpr unsigned kKeyEnter = 0x0D;   // VK_RETURN
inline constexpr unsigned kKeyEscape = 0x1B;  // VK_ESCAPE
inline constexpr unsigned kKeySpace = 0x20;   // VK_SPACE
inline constexpr unsigned kKeyDown = 0x28;    // VK_DOWN
inline constexpr unsigned kKey1 = 0x31, kKey2 = 0x32;              // the digit keys 1 and 2
inline constexpr unsigned kKeyNumpad1 = 0x61, kKeyNumpad2 = 0x62;  // VK_NUMPAD1, VK_NUMPAD2
inline constexpr unsigned kKeyF4 = 0x73;      // VK_F4

// What the actions need from the chooser window.
class ChooserView {
 public:
  virtual ~ChooserView() = default;

  // Module state set at start-up: the first argument, unchanged, and whether it is a magnet link.
  virtual std::string TorrentParam() const = 0;
  virtual bool IsMagnet() const = 0;
  // Full path of the running executable.
  virtual std::string ExeName() const = 0;

  // FDownloadHandler, and SetDownloadHandler (which also updates the caption under
  // "Download only").
  virtual std::string DownloadHandler() const = 0;
  virtual void SetDownloadHandler(const std::string& path) = 0;

  // Whether "Remember my choice" is ticked.
  virtual bool RememberChecked() const = 0;
  // The text of lSite.
  virtual std::string SiteText() const = 0;

  // The control that has the input focus itself (a panel counts only when the focus is on
  // the panel, not on a control inside it).
  virtual ChooserControl FocusedControl() const = 0;
  // Gives the control the input focus; a panel's focus-enter handler dots its outline.
  virtual void FocusControl(ChooserControl control) = 0;
  virtual void Repaint(ChooserControl control) = 0;
  // The pressed border of a panel (pPlay or pDownload).
  virtual bool PanelPressed(ChooserControl panel) const = 0;
  virtual void SetPanelPressed(ChooserControl panel, bool pressed) = 0;

  // OpenDialog, modal, its file name preset to `fileName`: the chosen path, or nothing when
  // the user cancelled.
  virtual std::optional<std::string> RunOpenDialog(const std::string& fileName) = 0;
  // The client menu under bSelectApp, modal: the index of the item chosen, or nothing when
  // the user closed it without choosing.
  virtual std::optional<size_t> RunClientMenu(const std::vector<ClientMenuItem>& items) = 0;
  // The launch error dialog: modal, centred on the screen, caption "Error", an error icon,
  // one "OK" button, this text.
  virtual void ShowLaunchError(const std::string& message) = 0;
  // Why a picked program cannot be the download client: modal, owned by the window.
  virtual void ShowRefusedClient(const std::string& message) = 0;
  // Closes the window, which ends the run.
  virtual void Close() = 0;
  // The window handle, as owner of what the shell opens.
  virtual void* Handle() const = 0;
};

// The handlers of the chooser window. Exceptions from storing a preference or taking over
// an association are not caught: they leave the handler for the application's handling.
class ChooserActions {
 public:
  explicit ChooserActions(ChooserView& view) : view_(view) {}

  // Press look of the panel (pPlay or pDownload) that holds the control pressed.
  void lPlayMouseDown(ChooserControl panel);
  // Release look: removes the panel's pressed border and repaints it.
  void lPlayMouseUp(ChooserControl panel);
  // Play action: launches the player beside the executable.
  void lRunPlayMouseUp();
  // Download action: launches the download client, asking for one first if there is none.
  // This program and its uninstaller count as none: they would hand the argument back here,
  // or uninstall.
  void sDownloadMouseUp();
  // Client picking: the menu of the clients the system knows for the kind, whose last item
  // "Another app…" (and, when there is no client, the click itself) opens the open-file
  // dialog. This program, a copy of it or its uninstaller is refused with a message, and
  // nothing changes.
  void bSelectAppClick();
  void bCancelClick();
  // Key preview: Space and Enter press the focused panel on key down and run its action on
  // key up; the keys 1 and 2 do the same for Play and Download wherever the focus is; Escape
  // closes on key up; F4 in the Download panel opens the client menu. Other keys and other
  // controls are left alone. A key up acts only after its key down reached this window: the
  // release of a key that another window took (Enter or Escape closing a dialog, a digit
  // choosing in the menu, the Enter that opened this program) is no choice made here.
  void FormKeyDown(unsigned key);
  void FormKeyUp(unsigned key);
  // A key pressed with Alt: Alt+Down in the Download panel opens the client menu.
  void FormSysKeyDown(unsigned key);
  // The links: a web search for the site text, and the translation page.
  void lSiteClick();
  void lTranslateToClick();

 private:
  // Makes the program the download client, stored for the kind; this program, a copy of it
  // and its uninstaller are refused.
  void PickClient(const std::string& program);
  void PickThroughDialog();
  // With the program's own open command when one is known (not empty).
  void Launch(const std::string& programPath, const std::string& command = {});
  // A client to launch: a file exists there, and it is neither this program nor its uninstaller.
  bool HasUsableClient() const;
  void OpenPage(const std::string& address);

  ChooserView& view_;
  std::set<unsigned> keysDown_;  // Space, Enter or Escape whose key down was seen
};

// The text of the launch error dialog: the translated "Can not execute file", one blank, the path.
std::string LaunchErrorText(std::string_view path);
// The message that refuses a picked program as the download client, naming its path.
std::string RefusedClientText(std::string_view path);
// The text as a URI query value: unreserved characters (letters, digits, "-", ".", "_", "~")
// kept, every other byte as "%" and two upper-case hexadecimal digits.
std::string PercentEncodeQueryValue(std::string_view text);
// The address of the web search for a site text, and of the translation page.
std::string SiteSearchAddress(std::string_view siteText);
std::string TranslatePageAddress();

}  // namespace qv
