// Giving the associations back when Quorvane is uninstalled: nothing of it may stay in the
// registry, and nothing may point at the program once its files are gone.
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/Registry.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {
namespace {

using kinds::AssociationKind;

const std::string kClasses = "Software\\Classes\\";

std::string ReadDefault(RegRoot root, const std::string& keyPath) {
  TRegistry registry(regaccess::kRead, root);
  if (!registry.OpenKeyReadOnly(keyPath)) return {};
  return registry.ReadString("");
}

// The key of one root that carries the kind's classic record (the ProgID named by the
// extension, or the scheme key); empty when there is none.
std::string RecordKey(const AssociationKind& kind, RegRoot root) {
  if (kind.isMagnet) return kClasses + std::string(kinds::kMagnetScheme);
  const std::string progId = ReadDefault(root, kClasses + std::string(kinds::kTorrentExtension));
  return progId.empty() ? std::string() : kClasses + progId;
}

bool RecordNames(const AssociationKind& kind, RegRoot root, std::string_view programPath) {
  const std::string key = RecordKey(kind, root);
  if (key.empty()) return false;
  const std::string program = ExtractExeName(ReadDefault(root, key + "\\Shell\\Open\\Command"));
  return !program.empty() && SameTextAscii(program, programPath);
}

// With no client to take it, the record goes; for .torrent also the extension's pointer to it.
void RemoveRecord(const AssociationKind& kind, RegRoot root) {
  const std::string key = RecordKey(kind, root);
  RegistrySeam::Get().DeleteKeyTree(root, key);
  if (kind.isMagnet) return;
  TRegistry registry(regaccess::kAllAccess, root);
  if (registry.OpenKey("\\" + kClasses + std::string(kinds::kTorrentExtension), false) &&
      kClasses + registry.ReadString("") == key)
    registry.DeleteValue("");
}

// The stored download client of the kind, when it is a program that exists and is no copy
// of Quorvane; else empty text.
std::string UsableClient(const AssociationKind& kind, std::string_view programPath) {
  std::string client;
  try {
    client = GetDefaultAssociation(kind.isMagnet);
  } catch (...) {
    return {};  // a value of the wrong type names no program
  }
  if (!FileExists(client) || SameTextAscii(ExtractFileName(client), ExtractFileName(programPath))) return {};
  return client;
}

KindHandBack GiveBack(const AssociationKind& kind, std::string_view programPath) {
  KindHandBack report;
  const std::string client = UsableClient(kind, programPath);
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    try {
      if (!RecordNames(kind, root, programPath)) continue;
      if (!client.empty()) {
        kind.writeRecord(client, false, root == RegRoot::LocalMachine);
        report = {HandBack::ToClient, client};
      } else {
        RemoveRecord(kind, root);
        report.result = HandBack::Removed;
      }
    } catch (...) {
      // All users may be out of reach; what this user can change is changed.
    }
  }
  // The user's choice may still name Quorvane while the classic records name the client.
  try {
    if (report.result == HandBack::NotOwned && IsOwnedBy(GetEffectiveOwner(kind.isMagnet), programPath))
      report = client.empty() ? KindHandBack{HandBack::Removed, {}} : KindHandBack{HandBack::ToClient, client};
  } catch (...) {
    // An unreadable choice: the records above are what could be given back.
  }
  return report;
}

void RemoveRegistration(RegRoot root) {
  RegistryBackend& backend = RegistrySeam::Get();
  backend.DeleteKeyTree(root, kClasses + std::string(kTorrentProgIdOwn));
  backend.DeleteKeyTree(root, kClasses + std::string(kMagnetProgIdOwn));
  backend.DeleteKeyTree(root, std::string(kCapabilitiesKey));
  TRegistry registry(regaccess::kAllAccess, root);
  if (registry.OpenKey("\\" + kClasses + std::string(kinds::kTorrentExtension) + "\\OpenWithProgids", false))
    registry.DeleteValue(kTorrentProgIdOwn);
  if (registry.OpenKey("\\Software\\RegisteredApplications", false)) registry.DeleteValue(kRegisteredAppName);
}

}  // namespace

UnregisterReport UnregisterAssociations(std::string_view programPath) {
  UnregisterReport report;
  report.torrent = GiveBack(kinds::kTorrent, programPath);
  report.magnet = GiveBack(kinds::kMagnet, programPath);
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    try {
      RemoveRegistration(root);
    } catch (...) {
      // A value of the wrong type or a refused removal: the rest still goes.
    }
  }
  ShellSeam::Get().NotifyAssociationsChanged();
  return report;
}

}  // namespace qv
