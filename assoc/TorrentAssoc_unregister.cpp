// Giving the associations back when Quorvane is uninstalled: nothing of it may stay in the
// registry, and nothing may point at the program once its files are gone.
#include "assoc/AssocBackup.h"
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
  const std::string program = RecordProgram(kind.isMagnet, root);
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

// Whom a kind whose records named the program went back to: the program the shell now
// follows for it, the classic records when the user's choice names nothing left.
KindHandBack HandedBackTo(const AssociationKind& kind, std::string_view programPath) {
  std::string program;
  try {
    program = GetEffectiveOwner(kind.isMagnet).program;
    if (program.empty()) program = ExtractExeName(kind.readClassicCommand());
  } catch (...) {
    // An unreadable record opens nothing.
  }
  if (!FileExists(program) || SameTextAscii(ExtractFileName(program), ExtractFileName(programPath)))
    return {HandBack::Removed, {}};
  return {HandBack::ToClient, program};
}

// Records written by a version that kept no backup go to the stored client, or away.
void GiveBackWithoutBackup(const AssociationKind& kind, RegRoot root, const std::string& client) {
  if (!client.empty())
    kind.writeRecord(client, false, root == RegRoot::LocalMachine);
  else
    RemoveRecord(kind, root);
}

bool NamesProgram(RegRoot root, const std::string& key, std::string_view valueName, std::string_view expected) {
  TRegistry registry(regaccess::kRead, root);
  if (!registry.OpenKeyReadOnly(key)) return false;
  return SameTextAscii(registry.ReadString(valueName), expected);
}

bool KeyExists(RegRoot root, const std::string& key) {
  return RegistrySeam::Get().OpenKey(root, key, regaccess::kQueryValue) != nullptr;
}

// Quorvane's Default apps registration under the root goes where it names this program: a
// registration of another installation stays.
void RemoveRegistration(RegRoot root, std::string_view programPath) {
  RegistryBackend& backend = RegistrySeam::Get();
  const std::string command = OpenCommand(programPath);
  for (std::string_view progId : {kTorrentProgIdOwn, kMagnetProgIdOwn}) {
    const std::string key = kClasses + std::string(progId);
    try {
      if (NamesProgram(root, key + "\\Shell\\Open\\Command", "", command)) backend.DeleteKeyTree(root, key);
    } catch (...) {
      // A value of the wrong type names no program.
    }
  }
  try {
    if (NamesProgram(root, std::string(kCapabilitiesKey), "ApplicationIcon", IconReference(programPath, kinds::kIconIndex)))
      backend.DeleteKeyTree(root, std::string(kCapabilitiesKey));
  } catch (...) {
  }
  TRegistry registry(regaccess::kAllAccess, root);
  if (!KeyExists(root, kClasses + std::string(kTorrentProgIdOwn)) &&
      registry.OpenKey("\\" + kClasses + std::string(kinds::kTorrentExtension) + "\\OpenWithProgids", false))
    registry.DeleteValue(kTorrentProgIdOwn);
  if (!KeyExists(root, std::string(kCapabilitiesKey)) && registry.OpenKey("\\" + std::string(kRegisteredApplicationsKey), false))
    registry.DeleteValue(kRegisteredAppName);
}

bool RegistrationNames(RegRoot root, std::string_view programPath) {
  for (std::string_view progId : {kTorrentProgIdOwn, kMagnetProgIdOwn})
    if (NamesProgram(root, kClasses + std::string(progId) + "\\Shell\\Open\\Command", "", OpenCommand(programPath)))
      return true;
  return false;
}

}  // namespace

std::string RecordProgram(bool isMagnet, RegRoot root) {
  const std::string key = RecordKey(kinds::Kind(isMagnet), root);
  if (key.empty()) return {};
  return ExtractExeName(ReadDefault(root, key + "\\Shell\\Open\\Command"));
}

UnregisterReport UnregisterAssociations(std::string_view programPath, AssocScope scope) {
  UnregisterReport report;
  const AssociationKind* kinds[] = {&kinds::kTorrent, &kinds::kMagnet};
  KindHandBack* reports[] = {&report.torrent, &report.magnet};
  std::string clients[2];
  bool chosen[2] = {false, false};  // the user's choice names the program
  for (int i = 0; i < 2; ++i) {
    clients[i] = UsableClient(*kinds[i], programPath);
    try {
      chosen[i] = IsOwnedBy(GetEffectiveOwner(kinds[i]->isMagnet), programPath);
    } catch (...) {
      // An unreadable choice names no program.
    }
  }
  // Every root this user may write: a take-over by hand may have written beyond the scope of
  // the installation, and nothing may name the program once its files are gone.
  for (RegRoot root : ScopeRoots(AssocScope::Both)) {
    bool owned[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      try {
        owned[i] = RecordNames(*kinds[i], root, programPath);
      } catch (...) {
        // An unreadable record names no program.
      }
    }
    try {
      RemoveRegistration(root, programPath);
    } catch (...) {
      // A value of the wrong type or a refused removal: the rest still goes.
    }
    const bool ownBackup = HasRecordBackup(root) && SameTextAscii(RecordBackupProgram(root), programPath);
    if (ownBackup) RestoreClassicRecords(root);
    for (int i = 0; i < 2; ++i) {
      if (!owned[i]) continue;
      try {
        if (!ownBackup) GiveBackWithoutBackup(*kinds[i], root, clients[i]);
      } catch (...) {
        // All users may be out of reach; what this user can change is changed.
      }
      reports[i]->result = HandBack::Removed;
    }
  }
  for (int i = 0; i < 2; ++i)
    if (reports[i]->result != HandBack::NotOwned) *reports[i] = HandedBackTo(*kinds[i], programPath);
  // The user's choice may still name Quorvane while the classic records name the client.
  for (int i = 0; i < 2; ++i)
    if (reports[i]->result == HandBack::NotOwned && chosen[i])
      *reports[i] = clients[i].empty() ? KindHandBack{HandBack::Removed, {}} : KindHandBack{HandBack::ToClient, clients[i]};
  // Only the scope's own roots decide: beyond them the give-back was best effort.
  for (RegRoot root : ScopeRoots(scope)) {
    try {
      for (const AssociationKind* kind : kinds)
        if (RecordNames(*kind, root, programPath)) report.complete = false;
      if (RegistrationNames(root, programPath)) report.complete = false;
    } catch (...) {
      // Unreadable values name no program.
    }
  }
  ShellSeam::Get().NotifyAssociationsChanged();
  return report;
}

}  // namespace qv
