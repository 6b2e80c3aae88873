#include "ui/RememberChoice.h"

#include "assoc/TorrentAssoc.h"
#include "platform/RtlText.h"

namespace qv {

std::string PlayerPath(std::string_view selfPath) { return ExtractFilePath(selfPath) + "vlc.exe"; }

void RememberPlayer(bool isMagnet, std::string_view selfPath) {
  const std::string player = PlayerPath(selfPath);
  if (!IsSelfOrUninstaller(player, selfPath)) SaveDefaultExe(player, isMagnet);
}

void RememberClient(bool isMagnet, const std::string& client, const std::string& selfPath) {
  // The client found as owner is stored only when it is no copy of this program.
  const auto handBack = [&](AssocScope scope) {
    const TakeOverOptions options{scope, selfPath};
    if (isMagnet)
      SetMagnetAssociation(client, options);
    else
      SetTorrentAssociation(client, options);
  };
  const AssocScope scope = TakenOverScope(selfPath);
  try {
    handBack(scope);
  } catch (...) {
    if (scope != AssocScope::AllUsers) throw;
    handBack(AssocScope::CurrentUser);
  }
  if (IsOwnedBy(GetEffectiveOwner(isMagnet), selfPath)) SaveDefaultExe(client, isMagnet);
}

void StoreDownloadClient(bool isMagnet, const std::string& client) { SaveDefaultAssociation(client, isMagnet); }

}  // namespace qv
