#include "ui/ChooserActions.h"

#include "assoc/DownloadClients.h"
#include "assoc/TorrentAssoc.h"
#include "build_config.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"
#include "platform/Translate.h"
#include "ui/RememberChoice.h"

namespace qv {
namespace {

bool IsPressKey(unsigned key) { return key == kKeySpace || key == kKeyEnter; }

// The panel whose action a key runs wherever the focus is: 1 plays, 2 downloads.
ChooserControl PanelOfKey(unsigned key) {
  if (key == kKey1 || key == kKeyNumpad1) return ChooserControl::pPlay;
  if (key == kKey2 || key == kKeyNumpad2) return ChooserControl::pDownload;
  return ChooserControl::None;
}

bool IsActionKey(unsigned key) {
  return IsPressKey(key) || key == kKeyEscape || PanelOfKey(key) != ChooserControl::None;
}

bool InDownloadPanel(ChooserControl control) {
  return control == ChooserControl::pDownload || control == ChooserControl::bSelectApp;
}

}  // namespace

void ChooserActions::lPlayMouseDown(ChooserControl panel) {
  // A held key repeats its key-down; only the first one presses.
  if (view_.PanelPressed(panel)) return;
  view_.FocusControl(panel);
  view_.SetPanelPressed(panel, true);
  view_.Repaint(panel);
  view_.Repaint(ChooserControl::cbRemember);
  view_.Repaint(ChooserControl::bCancel);
}

void ChooserActions::lPlayMouseUp(ChooserControl panel) {
  view_.SetPanelPressed(panel, false);
  view_.Repaint(panel);
}

void ChooserActions::lRunPlayMouseUp() {
  lPlayMouseUp(ChooserControl::pPlay);
  // Stored before the launch, and kept when the launch fails. The player is not looked for:
  // a missing one shows the launch error.
  if (view_.RememberChecked()) RememberPlayer(view_.IsMagnet(), view_.ExeName());
  Launch(PlayerPath(view_.ExeName()));
}

void ChooserActions::sDownloadMouseUp() {
  lPlayMouseUp(ChooserControl::pDownload);
  if (!HasUsableClient()) {
    bSelectAppClick();
    if (!HasUsableClient()) return;
  }
  const std::string client = view_.DownloadHandler();
  if (view_.RememberChecked()) RememberClient(view_.IsMagnet(), client, view_.ExeName());
  // Started as it asked to be, with its own arguments, where it declared an open command.
  Launch(client, DeclaredClientCommand(view_.IsMagnet(), client, view_.ExeName()));
}

void ChooserActions::bSelectAppClick() {
  // Looked for now rather than at start-up, which stays as quick as it was.
  std::vector<DownloadClient> clients = FindDownloadClients(view_.IsMagnet(), view_.ExeName());
  if (clients.empty()) {
    PickThroughDialog();
    return;
  }
  OrderForMenu(clients, view_.DownloadHandler());
  const std::optional<size_t> chosen = view_.RunClientMenu(ClientMenuItems(clients, view_.DownloadHandler()));
  if (!chosen) return;
  if (*chosen < clients.size())
    PickClient(clients[*chosen].program);
  else if (*chosen == clients.size())
    PickThroughDialog();
}

void ChooserActions::PickThroughDialog() {
  if (const std::optional<std::string> chosen = view_.RunOpenDialog(view_.DownloadHandler())) PickClient(*chosen);
}

void ChooserActions::PickClient(const std::string& program) {
  // As the client, this program would hand every open of the kind back to itself, without
  // end; the uninstaller would uninstall.
  if (IsSelfOrUninstaller(program, view_.ExeName())) {
    view_.ShowRefusedClient(RefusedClientText(program));
    return;
  }
  view_.SetDownloadHandler(program);
  // Stored whether or not the choice is to be remembered: start-up offers it next time.
  StoreDownloadClient(view_.IsMagnet(), program);
}

void ChooserActions::bCancelClick() { view_.Close(); }

void ChooserActions::FormKeyDown(unsigned key) {
  if (IsActionKey(key)) keysDown_.insert(key);
  if (const ChooserControl panel = PanelOfKey(key); panel != ChooserControl::None) {
    lPlayMouseDown(panel);
    return;
  }
  if (key == kKeyF4 && InDownloadPanel(view_.FocusedControl())) {
    bSelectAppClick();
    return;
  }
  if (!IsPressKey(key)) return;
  const ChooserControl focused = view_.FocusedControl();
  if (focused == ChooserControl::pPlay || focused == ChooserControl::pDownload) lPlayMouseDown(focused);
}

void ChooserActions::FormKeyUp(unsigned key) {
  if (keysDown_.erase(key) == 0) return;
  if (key == kKeyEscape) {
    view_.Close();
    return;
  }
  if (const ChooserControl panel = PanelOfKey(key); panel != ChooserControl::None) {
    if (panel == ChooserControl::pPlay)
      lRunPlayMouseUp();
    else
      sDownloadMouseUp();
    return;
  }
  if (!IsPressKey(key)) return;
  switch (view_.FocusedControl()) {
    case ChooserControl::pPlay: lRunPlayMouseUp(); break;
    case ChooserControl::pDownload: sDownloadMouseUp(); break;
    default: break;  // buttons and the check box act by themselves
  }
}

void ChooserActions::FormSysKeyDown(unsigned key) {
  if (key == kKeyDown && InDownloadPanel(view_.FocusedControl())) bSelectAppClick();
}

void ChooserActions::lSiteClick() { OpenPage(SiteSearchAddress(view_.SiteText())); }

void ChooserActions::lTranslateToClick() { OpenPage(TranslatePageAddress()); }

void ChooserActions::OpenPage(const std::string& address) {
  // The browser comes to the front with the page; a failed open is ignored.
  ShellSeam::Get().HandOnForeground();
  ShellSeam::Get().Open(address, "", view_.Handle());
}

bool ChooserActions::HasUsableClient() const {
  const std::string client = view_.DownloadHandler();
  return FileExists(client) && !IsSelfOrUninstaller(client, view_.ExeName());
}

void ChooserActions::Launch(const std::string& programPath, const std::string& command) {
  if (ExecuteClient(programPath, command, view_.TorrentParam()))
    view_.Close();
  else
    view_.ShowLaunchError(LaunchErrorText(programPath));
}

std::string LaunchErrorText(std::string_view path) { return Tr("Can not execute file") + " " + std::string(path); }

std::string RefusedClientText(std::string_view path) {
  return FillIn(Tr("%s is Quorvane or its uninstaller, not a download client. Choose the program that downloads "
                   "your torrents."),
                {path});
}

std::string PercentEncodeQueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string SiteSearchAddress(std::string_view siteText) {
  return std::string(QV_SEARCH_ENDPOINT) + "/search?q=" + PercentEncodeQueryValue(siteText);
}

std::string TranslatePageAddress() { return std::string(QV_TRANSLATE_ENDPOINT) + "/project/zantrope/invite"; }

}  // namespace qv
