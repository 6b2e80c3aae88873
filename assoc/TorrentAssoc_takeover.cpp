// Taking over the .torrent and magnet: associations: the given program becomes the opener,
// and the program that opened them before is remembered as the download client.
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

using kinds::AssociationKind;

void TakeOverAssociation(const AssociationKind& kind, std::string_view programPath) {
  // The owner that the shell really follows: the user's choice, when there is one.
  const AssociationOwner owner = GetEffectiveOwner(kind.isMagnet);
  // A choice of Quorvane's own ProgID with no command yet is this program, not a client.
  const bool ownProgIdWithoutCommand = SameTextAscii(owner.progId, kind.ownProgId) && owner.command.empty();
  // Another copy of the same program is no download client: keep the one stored before.
  if (!ownProgIdWithoutCommand && owner.program != programPath &&
      ExtractFileName(owner.program) != ExtractFileName(programPath))
    SaveDefaultAssociation(owner.program, kind.isMagnet);
  if (ExtractExeName(kind.readClassicCommand()) == programPath) return;
  // A failed per-user write means nothing was associated: the caller must hear of it.
  kind.writeRecord(programPath, true, false);
  try {
    kind.writeRecord(programPath, true, true);
  } catch (...) {
    // Writing for all users needs administrator rights; the per-user record serves this user.
  }
}

}  // namespace

void SetTorrentAssociation(std::string_view programPath) { TakeOverAssociation(kinds::kTorrent, programPath); }
void SetMagnetAssociation(std::string_view programPath) { TakeOverAssociation(kinds::kMagnet, programPath); }

}  // namespace qv
