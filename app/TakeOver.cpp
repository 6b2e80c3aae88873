#include "app/Launcher.h"
#include "assoc/TorrentAssoc.h"
#include "platform/MessageBox.h"

namespace qv {
namespace {

// Fixed English texts; a line break is a single CR.
constexpr std::string_view kCaption = "Zantrope";
constexpr std::string_view kSuccessText =
    "Torrent files and Magnet links successfully associated with\rZantrope.\r\r"
    "Open torrent file or clik on Magnet link to play it.";
constexpr std::string_view kFailureText =
    "Can not associate Torrent files and Magnet links with\rZantrope.\r\r"
    "Please check what you have rights to do it.";

}  // namespace

void RunTakeOver(const std::string& exePath, bool silent) {
  try {
    SetTorrentAssociation(exePath);
    SetMagnetAssociation(exePath);
    SaveDefaultExe("", true);
    SaveDefaultExe("", false);
    if (!silent) ShowMessageBox(kSuccessText, kCaption, MessageIcon::Information);
  } catch (...) {
    if (!silent) ShowMessageBox(kFailureText, kCaption, MessageIcon::Error);
  }
}

}  // namespace qv
