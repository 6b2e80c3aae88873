/*
 * Tells the user that Windows still opens torrent files or magnet links with another program, and
 * offers the system page where that can be changed. OtherOwner yields an owner only when the kind
 * belongs to someone else; those two optionals then go to OfferDefaultAppsPage, where an empty one
 * simply leaves its line out of the question. The page and its description are chosen together, so
 * the question and the failure message name the same place.
 */
#include "ui/DefaultAppsOffer.h"

#include "assoc/AssocExt.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Translate.h"
#include "platform/WindowsVersion.h"

namespace qv {
namespace {

// Catalogue texts; a line break is a single CR.
constexpr std::string_view kCaption = "Zantrope";

// Where the user picks the program for a kind, by Windows version.
struct DefaultAppsPage {
  std::string file;
  std::string parameters;
  std::string place;  // as the user finds it by hand
};

DefaultAppsPage DefaultAppsPageFor(const WindowsVersion& version) {
  constexpr uint32_t kFirstWindows11Build = 22000;
  const std::string settings = Tr("Settings > Apps > Default apps");
  // Windows 11 still reports major version 10, so the build decides, and this test must come
  // before the plain version 10 one: build 22631 gets the page of this program, build 19045 the
  // general list.
  if (version.major >= 10 && version.build >= kFirstWindows11Build)
    return {"ms-settings:defaultapps?registeredAppUser=" + std::string(kRegisteredAppName), "", settings};
  if (version.major >= 10) return {"ms-settings:defaultapps", "", settings};
  // Windows 8 and 8.1 (and the Windows 7 that Wine reports): the Default Programs control panel.
  return {"control.exe", "/name Microsoft.DefaultPrograms /page pageDefaultProgram",
          Tr("Control Panel > Default Programs > Set your default programs")};
}

std::string NotYetOwnerText(const std::optional<AssociationOwner>& torrent,
                            const std::optional<AssociationOwner>& magnet, const std::string& place) {
  std::string text = Tr("Zantrope is registered for Torrent files and Magnet links, but Windows still opens\r");
  // Each kind has its own line, so a missing owner drops a whole sentence and the remaining text
  // still reads properly.
  if (torrent) text += FillIn(Tr("torrent files with %s\r"), {OwnerName(*torrent)});
  if (magnet) text += FillIn(Tr("Magnet links with %s\r"), {OwnerName(*magnet)});
  text += FillIn(Tr("\rOnly you can change this: choose Quorvane for .torrent and MAGNET in\r%s.\r\r"), {place});
  text += Tr("Open it now?");
  return text;
}

std::string PageFailedText(const std::string& place) {
  return FillIn(Tr("Windows could not open %s.\r\rPlease open it yourself and choose Quorvane for .torrent and MAGNET."),
                {place});
}

}  // namespace

std::optional<AssociationOwner> OtherOwner(bool isMagnet, const std::string& exePath) {
  AssociationOwner owner = GetEffectiveOwner(isMagnet);
  // The empty result means that this program already owns the kind, not that the lookup failed.
  if (IsOwnedBy(owner, exePath)) return std::nullopt;
  return owner;
}

std::string OwnerName(const AssociationOwner& owner) {
  // Without a program there is no file to take a description from, so the quoted ProgID stands in
  // for the name.
  if (owner.program.empty()) return "\"" + owner.progId + "\"";
  std::string description;
  GetExeDescription(owner.program, description);
  return description;
}

void OfferDefaultAppsPage(const std::optional<AssociationOwner>& torrent,
                          const std::optional<AssociationOwner>& magnet) {
  const DefaultAppsPage page = DefaultAppsPageFor(CurrentWindowsVersion());
  // Declining ends here, with nothing opened and no further message.
  if (!AskMessageBox(NotYetOwnerText(torrent, magnet, page.place), kCaption, MessageIcon::Warning)) return;
  constexpr intptr_t kShellExecuteSucceeded = 32;  // ShellExecute: above this is success
  // ShellExecute reports failure as a small number, such as 2 for a file not found, so 32 itself
  // still counts as failed and 33 as started.
  if (ShellSeam::Get().Open(page.file, page.parameters) <= kShellExecuteSucceeded)
    ShowMessageBox(PageFailedText(page.place), kCaption, MessageIcon::Warning);
}

}  // namespace qv
