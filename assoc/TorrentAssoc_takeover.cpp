// Taking over the .torrent and magnet: associations: the given program becomes the opener,
// and the program that opened them before is remembered as the download client.
#include <optional>

#include "assoc/AssocBackup.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {
namespace {

using kinds::AssociationKind;

// This program, another copy of it, or its own ProgID: never a download client.
bool IsThisProgram(const AssociationOwner& owner, const AssociationKind& kind, std::string_view self) {
  if (SameTextAscii(owner.progId, kind.ownProgId)) return true;
  return !owner.program.empty() && SameTextAscii(ExtractFileName(owner.program), ExtractFileName(self));
}

void RememberEarlierOwner(const AssociationKind& kind, std::string_view programPath, std::string_view self) {
  // A stored client of the wrong type names no program: it is written over with a proper one.
  std::optional<std::string> stored;
  try {
    stored = GetDefaultAssociation(kind.isMagnet);
  } catch (const ERegistryException&) {
  }
  // The owner that the shell really follows: the user's choice, when there is one.
  const AssociationOwner owner = GetEffectiveOwner(kind.isMagnet);
  // Another copy of the program given is no new client either: the one stored before stays.
  if (IsThisProgram(owner, kind, self) || SameTextAscii(ExtractFileName(owner.program), ExtractFileName(programPath))) {
    if (!stored) SaveDefaultAssociation("", kind.isMagnet);
    return;
  }
  // A client that is there is not replaced by nothing, or by a program that is gone.
  if (!FileExists(owner.program) && stored && FileExists(*stored)) return;
  SaveDefaultAssociation(owner.program, kind.isMagnet);
}

// The program that would open the kind once the root's records of it were given back: the
// owner they replaced, or, where the user's records replaced none, the machine's owner,
// which the user's records hid. Empty when the root keeps no backup.
std::string OwnerOnceRestored(const AssociationKind& kind, RegRoot root) {
  if (!HasRecordBackup(root)) return {};
  if (const std::optional<std::string> replaced = ReplacedOwnerCommand(root, kind.isMagnet))
    return ExtractExeName(*replaced);
  return root == RegRoot::CurrentUser ? RecordProgram(kind.isMagnet, RegRoot::LocalMachine) : std::string();
}

void WriteRecords(const AssociationKind& kind, std::string_view programPath, std::string_view self, RegRoot root) {
  // Handed back to the owner it replaced, a kind gets that owner's own records again, its
  // arguments and icon included, rather than records rebuilt from its path.
  if (!SameTextAscii(programPath, self) && SameTextAscii(OwnerOnceRestored(kind, root), programPath) &&
      RestoreKindRecords(root, kind.isMagnet)) {
    ShellSeam::Get().NotifyAssociationsChanged();
    return;
  }
  BackUpClassicRecords(root, self);
  try {
    kind.writeRecord(programPath, true, root == RegRoot::LocalMachine);
  } catch (...) {
    NoteWrittenRecords(root, ClassicRecordValues(kind.isMagnet, programPath));
    throw;
  }
  NoteWrittenRecords(root, ClassicRecordValues(kind.isMagnet, programPath));
}

void TakeOverAssociation(const AssociationKind& kind, std::string_view programPath, const TakeOverOptions& options) {
  const std::string_view self = options.self.empty() ? programPath : options.self;
  RememberEarlierOwner(kind, programPath, self);
  // Records naming a program that is not there would help nobody, and need no backup.
  if (!FileExists(programPath)) return;
  if (options.scope == AssocScope::Both) {
    if (ExtractExeName(kind.readClassicCommand()) == programPath) return;
    // A failed per-user write means nothing was associated: the caller must hear of it.
    WriteRecords(kind, programPath, self, RegRoot::CurrentUser);
    try {
      WriteRecords(kind, programPath, self, RegRoot::LocalMachine);
    } catch (...) {
      // Writing for all users needs administrator rights; the per-user record serves this user.
    }
    return;
  }
  const RegRoot root = ScopeRoots(options.scope).front();
  if (RecordProgram(kind.isMagnet, root) == programPath) return;
  WriteRecords(kind, programPath, self, root);
}

}  // namespace

std::vector<RegRoot> ScopeRoots(AssocScope scope) {
  switch (scope) {
    case AssocScope::CurrentUser: return {RegRoot::CurrentUser};
    case AssocScope::AllUsers: return {RegRoot::LocalMachine};
    case AssocScope::Both: break;
  }
  return {RegRoot::CurrentUser, RegRoot::LocalMachine};
}

AssocScope TakenOverScope(std::string_view selfPath) {
  const bool user = SameTextAscii(RecordBackupProgram(RegRoot::CurrentUser), selfPath);
  const bool machine = SameTextAscii(RecordBackupProgram(RegRoot::LocalMachine), selfPath);
  if (user == machine) return AssocScope::Both;
  return user ? AssocScope::CurrentUser : AssocScope::AllUsers;
}

void SetTorrentAssociation(std::string_view programPath) { TakeOverAssociation(kinds::kTorrent, programPath, {}); }
void SetMagnetAssociation(std::string_view programPath) { TakeOverAssociation(kinds::kMagnet, programPath, {}); }
void SetTorrentAssociation(std::string_view programPath, const TakeOverOptions& options) {
  TakeOverAssociation(kinds::kTorrent, programPath, options);
}
void SetMagnetAssociation(std::string_view programPath, const TakeOverOptions& options) {
  TakeOverAssociation(kinds::kMagnet, programPath, options);
}

}  // namespace qv
