// The take-over run: Quorvane becomes the opener of torrent files and magnet links, registers
// itself where Windows lets the user pick it, and reports honestly whether the shell will now
// start it: since Windows 8 the user's own choice, which no program may write, outranks the
// records written here.
#include <optional>

#include "ui/DefaultAppsOffer.h"
#include "app/Launcher.h"
#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Translate.h"

namespace qv {
namespace {

// Catalogue texts; a line break is a single CR.
constexpr std::string_view kCaption = "Zantrope";
std::string SuccessText() {
  return Tr("Torrent files and Magnet links successfully associated with\rZantrope.\r\r"
            "Open torrent file or clik on Magnet link to play it.");
}
std::string FailureText() {
  return Tr("Can not associate Torrent files and Magnet links with\rZantrope.\r\r"
            "Please check what you have rights to do it.");
}

}  // namespace

int RunTakeOver(const std::string& exePath, bool silent, AssocScope scope) {
  std::optional<AssociationOwner> torrentOwner, magnetOwner;
  try {
    // Records naming a program that is not there would help nobody: that is a failure.
    if (!FileExists(exePath)) throw Exception("The program file is missing: " + exePath);
    const TakeOverOptions options{scope, exePath};
    SetTorrentAssociation(exePath, options);
    SetMagnetAssociation(exePath, options);
    RegisterDefaultApps(exePath, scope);
    SaveDefaultExe("", true);
    SaveDefaultExe("", false);
    torrentOwner = OtherOwner(false, exePath);
    magnetOwner = OtherOwner(true, exePath);
  } catch (...) {
    if (!silent) ShowMessageBox(FailureText(), kCaption, MessageIcon::Error);
    return kExitNotWritten;
  }
  if (silent) return kExitSuccess;
  if (!torrentOwner && !magnetOwner)
    ShowMessageBox(SuccessText(), kCaption, MessageIcon::Information);
  else
    OfferDefaultAppsPage(torrentOwner, magnetOwner);
  return kExitSuccess;
}

}  // namespace qv
