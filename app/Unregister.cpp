// The uninstaller's /unregister run: the associations go back to the download clients, and
// Quorvane's registration leaves the registry.
#include "app/Launcher.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/MessageBox.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

// Fixed English texts; a line break is a single CR.
constexpr std::string_view kCaption = "Zantrope";

std::string ClientName(const std::string& client) {
  std::string description;
  GetExeDescription(client, description);
  return description;
}

std::string KindLine(std::string_view kind, const KindHandBack& handBack) {
  switch (handBack.result) {
    case HandBack::ToClient: return std::string(kind) + " open with " + ClientName(handBack.client) + " again.";
    case HandBack::Removed:
      return std::string(kind) + " had no program to go back to: Windows will ask which program to use.";
    case HandBack::NotOwned: break;
  }
  return {};
}

std::string ReportText(const UnregisterReport& report) {
  std::string text = "Quorvane is no longer registered with Windows.\r\r";
  const std::string torrent = KindLine("Torrent files", report.torrent), magnet = KindLine("Magnet links", report.magnet);
  if (torrent.empty() && magnet.empty()) return text + "Torrent files and Magnet links were opened by other programs already.";
  if (!torrent.empty()) text += torrent;
  if (!torrent.empty() && !magnet.empty()) text += "\r";
  return text + magnet;
}

}  // namespace

bool IsUnregisterFlag(const std::vector<std::string>& arguments) {
  return !arguments.empty() && AsciiLower(arguments.front()) == "/unregister";
}

int RunUnregister(const std::string& exePath, bool silent, AssocScope scope) {
  UnregisterReport report;
  try {
    report = UnregisterAssociations(exePath, scope);
  } catch (...) {
    return kExitNotWritten;
  }
  if (!silent) ShowMessageBox(ReportText(report), kCaption, MessageIcon::Information);
  return report.complete ? kExitSuccess : kExitNotWritten;
}

}  // namespace qv
