// Taking over the .torrent and magnet: associations: the given program becomes the opener,
// and the program that opened them before is remembered as the download client.
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

constexpr std::string_view kTorrentExtension = ".torrent";
constexpr std::string_view kTorrentProgId = "Torrent File";
constexpr std::string_view kTorrentDescription = "BitTorrent File";
constexpr std::string_view kMagnetScheme = "Magnet";
constexpr std::string_view kMagnetDescription = "Magnet Link";
constexpr int32_t kIconIndex = 0;
constexpr bool kNotifyShell = true;

// What differs between the two associations.
struct AssociationKind {
  std::string (*readOwnerCommand)();
  void (*writeRecord)(std::string_view programPath, bool allUsers);
  bool isMagnet;
};

const AssociationKind kTorrentKind{
    [] { return GetAssociation(kTorrentExtension); },
    [](std::string_view programPath, bool allUsers) {
      RegisterFileAssociation(kTorrentExtension, kTorrentProgId, kTorrentDescription, programPath, kIconIndex,
                              kNotifyShell, allUsers);
    },
    false};

const AssociationKind kMagnetKind{
    [] { return GetProtocolHandler(kMagnetScheme); },
    [](std::string_view programPath, bool allUsers) {
      RegisterProtocolHandler(kMagnetScheme, kMagnetDescription, programPath, kIconIndex, kNotifyShell, allUsers);
    },
    true};

void TakeOverAssociation(const AssociationKind& kind, std::string_view programPath) {
  const std::string owner = ExtractExeName(kind.readOwnerCommand());
  if (owner == programPath) return;
  // Another copy of the same program is no download client: keep the one stored before.
  if (ExtractFileName(owner) != ExtractFileName(programPath)) SaveDefaultAssociation(owner, kind.isMagnet);
  // A failed per-user write means nothing was associated: the caller must hear of it.
  kind.writeRecord(programPath, false);
  try {
    kind.writeRecord(programPath, true);
  } catch (...) {
    // Writing for all users needs administrator rights; the per-user record serves this user.
  }
}

}  // namespace

void SetTorrentAssociation(std::string_view programPath) { TakeOverAssociation(kTorrentKind, programPath); }
void SetMagnetAssociation(std::string_view programPath) { TakeOverAssociation(kMagnetKind, programPath); }

}  // namespace qv
