// What the classic records of .torrent and Magnet held before Quorvane first changed them,
// kept per root so that the uninstall can give back exactly that: each value's type and data,
// or that it did not exist, and which keys did not exist (those of the records, the classes
// key itself and the one listing registered applications). Kept in the same root beside the
// settings key (which keeps no subkeys, and nothing machine-wide); taken once and never
// replaced by a later take-over.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace qv {

inline constexpr std::string_view kRecordBackupKey = "Software\\Velmarc\\QuorvaneBackup";
// Where earlier versions kept it: moved to kRecordBackupKey when first met.
inline constexpr std::string_view kLegacyRecordBackupKey = "Software\\Velmarc\\Quorvane\\Backup";

// One REG_SZ value of a classic record; key from the root.
struct RecordValue {
  std::string key;
  std::string name;
  std::string data;
};

// The values of the classic record of a kind as Quorvane writes them for the program, in the
// order of writing.
std::vector<RecordValue> ClassicRecordValues(bool isMagnet, std::string_view programPath);

// True when the root holds a backup.
bool HasRecordBackup(RegRoot root);
// The program whose take-over keeps the backup of the root; empty when there is none.
std::string RecordBackupProgram(RegRoot root);

// What a value of a classic record held before Quorvane first changed the root's records,
// as text (REG_SZ or REG_EXPAND_SZ, unexpanded); none when it did not exist, was of another
// type, or the root keeps no backup.
std::optional<std::string> OriginalRecordText(RegRoot root, std::string_view key, std::string_view name);

// The open command of the owner whose record of the kind the take-over replaced under the
// root: its own ProgID's command (that record Quorvane left alone), or the classic record's
// command as the backup keeps it; none when nothing owned the kind or there is no backup.
std::optional<std::string> ReplacedOwnerCommand(RegRoot root, bool isMagnet);

// Keeps the records of the root as they are now, unless a backup exists already; either way
// names the program as the one whose records these are. Raises ERegistryException when the
// backup cannot be written, so that nothing is changed without one.
void BackUpClassicRecords(RegRoot root, std::string_view programPath);

// Notes which of these values the root now holds exactly as written by Quorvane: only those
// are given back on restore.
void NoteWrittenRecords(RegRoot root, const std::vector<RecordValue>& written);

// As RestoreClassicRecords for the records of one kind, keeping the backup (and so the other
// kind's record) for the uninstall; false when there is no backup.
bool RestoreKindRecords(RegRoot root, bool isMagnet);

// Puts back every kept value that still holds exactly what Quorvane wrote, removes the keys
// Quorvane created once they are empty, and deletes the backup. What another program or the
// user changed since stays. False when there was no backup. Raises nothing for a refused
// write: that value stays as it is.
bool RestoreClassicRecords(RegRoot root);

}  // namespace qv
