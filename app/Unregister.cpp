// The uninstaller's /unregister run: the associations go back to the download clients, and
// Quorvane's registration leaves the registry.
#include "app/Launcher.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/MessageBox.h"
#include "platform/RtlText.h"
#include "platform/Translate.h"

namespace qv {
namespace {

// Catalogue texts; a line break is a single CR.
constexpr std::string_view kCaption = "Zantrope";

// GetExeDescription hands its text back through an out parameter; wrapped here, the result can go
// straight into the FillIn list.
std::string ClientName(const std::string& client) {
  std::string description;
  GetExeDescription(client, description);
  return description;
}

// Whole sentences per kind, so that each language words them its own way.
struct KindTexts {
  // Both members hold untranslated catalogue texts: TrMark only marks them where they are defined,
  // and Tr looks them up in KindLine at run time.
  const char* toClient;
  const char* removed;
};

// An empty result means NotOwned, and ReportText relies on that to leave the kind out. The client
// is read for ToClient alone, the one sentence with a %s to fill.
std::string KindLine(const KindTexts& texts, const KindHandBack& handBack) {
  switch (handBack.result) {
    case HandBack::ToClient: return FillIn(Tr(texts.toClient), {ClientName(handBack.client)});
    case HandBack::Removed: return Tr(texts.removed);
    case HandBack::NotOwned: break;
  }
  return {};
}

std::string ReportText(const UnregisterReport& report) {
  static constexpr KindTexts kTorrentTexts{
      TrMark("Torrent files open with %s again."),
      TrMark("Torrent files had no program to go back to: Windows will ask which program to use.")};
  static constexpr KindTexts kMagnetTexts{
      TrMark("Magnet links open with %s again."),
      TrMark("Magnet links had no program to go back to: Windows will ask which program to use.")};
  std::string text = Tr("Quorvane is no longer registered with Windows.\r\r");
  const std::string torrent = KindLine(kTorrentTexts, report.torrent), magnet = KindLine(kMagnetTexts, report.magnet);
  // Both lines are empty only when neither kind was this program's to give back, so the report
  // says so instead of ending after its first sentence.
  if (torrent.empty() && magnet.empty())
    return text + Tr("Torrent files and Magnet links were opened by other programs already.");
  if (!torrent.empty()) text += torrent;
  // The CR only separates two sentences; with one kind reported there is no stray line break
  // before or after it.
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
  // The code follows report.complete and not the hand-back results: a complete run that found both
  // kinds NotOwned still ends with 0.
  return report.complete ? kExitSuccess : kExitNotWritten;
}

}  // namespace qv
