// Since Windows 8 the shell opens a file type or URL scheme with the program of the user's
// choice whenever there is one, and offers in Default apps only the programs registered
// there. This file reads that choice and registers Quorvane so that the user can pick it.
#include <vector>

#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/Registry.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {
namespace {

constexpr std::string_view kApplicationDescription =
    "Opens torrent files and magnet links with Zantrope or with your torrent client.";

struct RegistryValue {
  std::string key;  // from the root
  std::string name;
  std::string data;
};

// Everything the registration writes under one root, in the order of writing. The
// RegisteredApplications value comes last: Default apps lists the program once it is there.
std::vector<RegistryValue> RegistrationValues(std::string_view programPath) {
  const std::string classes = "Software\\Classes\\";
  const std::string torrent = classes + std::string(kTorrentProgIdOwn);
  const std::string magnet = classes + std::string(kMagnetProgIdOwn);
  const std::string caps(kCapabilitiesKey);
  const std::string icon = IconReference(programPath, kinds::kIconIndex), command = OpenCommand(programPath);
  return {
      {torrent, "", std::string(kinds::kTorrentDescription)},
      {torrent + "\\DefaultIcon", "", icon},
      {torrent + "\\Shell\\Open", "", "&Open"},
      {torrent + "\\Shell\\Open\\Command", "", command},
      {magnet, "", std::string(kinds::kMagnetDescription)},
      {magnet, "URL Protocol", ""},
      {magnet + "\\DefaultIcon", "", icon},
      {magnet + "\\Shell\\Open", "", "&Open"},
      {magnet + "\\Shell\\Open\\Command", "", command},
      {classes + std::string(kinds::kTorrentExtension) + "\\OpenWithProgids", std::string(kTorrentProgIdOwn), ""},
      {caps, "ApplicationName", std::string(kRegisteredAppName)},
      {caps, "ApplicationDescription", std::string(kApplicationDescription)},
      {caps, "ApplicationIcon", icon},
      {caps + "\\FileAssociations", std::string(kinds::kTorrentExtension), std::string(kTorrentProgIdOwn)},
      {caps + "\\URLAssociations", "magnet", std::string(kMagnetProgIdOwn)},
      {std::string(kRegisteredApplicationsKey), std::string(kRegisteredAppName), caps},
  };
}

void WriteRegistration(std::string_view programPath, RegRoot root) {
  TRegistry registry(regaccess::kAllAccess, root);
  for (const RegistryValue& value : RegistrationValues(programPath)) {
    registry.OpenKey("\\" + value.key, true);
    registry.WriteString(value.name, value.data);  // raises when the key could not be opened
    registry.CloseKey();
  }
}

}  // namespace

AssociationOwner GetEffectiveOwner(bool isMagnet) {
  const kinds::AssociationKind& kind = kinds::Kind(isMagnet);
  AssociationOwner owner;
  owner.progId = kind.readUserChoice();
  owner.command = owner.progId.empty() ? kind.readClassicCommand() : GetProgIdCommand(owner.progId);
  owner.program = ExtractExeName(owner.command);
  return owner;
}

bool IsOwnedBy(const AssociationOwner& owner, std::string_view programPath) {
  return !owner.program.empty() && SameTextAscii(owner.program, programPath);
}

void RegisterDefaultApps(std::string_view programPath, AssocScope scope) {
  if (!FileExists(programPath)) return;
  const std::vector<RegRoot> roots = ScopeRoots(scope);
  WriteRegistration(programPath, roots.front());
  for (size_t i = 1; i < roots.size(); ++i) {
    try {
      WriteRegistration(programPath, roots[i]);
    } catch (...) {
      // All users needs administrator rights; the per-user registration serves this user.
    }
  }
  ShellSeam::Get().NotifyAssociationsChanged();
}

}  // namespace qv
