#include "assoc/AssocBackup.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "assoc/AssocExt.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/Exception.h"

namespace qv {
namespace {

const std::string kClasses = "Software\\Classes\\";
const std::string kOriginalKey = std::string(kRecordBackupKey) + "\\Original";
const std::string kWrittenKey = std::string(kRecordBackupKey) + "\\Written";
// Holds one value per key that was absent, named by the key's full path; its presence counts, not
// its data.
const std::string kNewKeysKey = std::string(kRecordBackupKey) + "\\NewKeys";
constexpr std::string_view kProgramValue = "Program";

struct RawValue {
  uint32_t type = regtype::kNone;
  std::string data;
  // Type counts as well as data: the same text stored as REG_EXPAND_SZ is a different value.
  bool operator==(const RawValue&) const = default;
};

std::optional<RawValue> ReadRaw(RegRoot root, const std::string& key, std::string_view name) {
  auto handle = RegistrySeam::Get().OpenKey(root, key, regaccess::kQueryValue);
  RawValue value;
  if (handle == nullptr || !handle->QueryValue(name, value.type, value.data)) return std::nullopt;
  return value;
}

void WriteRaw(RegRoot root, const std::string& key, std::string_view name, const RawValue& value) {
  auto handle = RegistrySeam::Get().CreateKey(root, key, regaccess::kAllAccess);
  if (handle == nullptr || !handle->SetValue(name, value.type, value.data))
    throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

bool KeyExists(RegRoot root, const std::string& key) {
  return RegistrySeam::Get().OpenKey(root, key, regaccess::kQueryValue) != nullptr;
}

// Removes the key when nothing is left in it.
void DeleteIfEmpty(RegRoot root, const std::string& key) {
  {
    auto handle = RegistrySeam::Get().OpenKey(root, key, regaccess::kRead);
    if (handle == nullptr || !handle->IsEmpty()) return;
  }
  RegistrySeam::Get().DeleteKeyTree(root, key);
}

// The name a record value is kept under in the backup.
std::string BackupName(const std::string& key, std::string_view name) { return key + "|" + std::string(name); }

struct TrackedValue {
  std::string key;
  std::string name;
};

// Every value the records of the kinds write.
std::vector<TrackedValue> TrackedValues(std::initializer_list<bool> kinds = {false, true}) {
  std::vector<TrackedValue> values;
  for (bool isMagnet : kinds)
    for (const RecordValue& value : ClassicRecordValues(isMagnet, ""))
      values.push_back({value.key, value.name});
  return values;
}

// Every key the take-over may create that is not Quorvane's by name: those of the records with
// their parents up to the classes key itself (a new Wine prefix has none for the user), the
// one the Default apps registration adds below the extension, and the key that lists
// registered applications. Quorvane's own ProgIDs and capabilities go whole anyway. For the
// records of one kind alone, only that kind's keys.
std::vector<std::string> TrackedKeys(std::initializer_list<bool> kinds = {false, true}) {
  std::vector<std::string> keys;
  const bool bothKinds = kinds.size() == 2;
  const std::string classes = kClasses.substr(0, kClasses.size() - 1);
  for (const TrackedValue& value : TrackedValues(kinds))
    for (std::string key = value.key; key.size() > kClasses.size(); key = key.substr(0, key.rfind('\\')))
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  if (bothKinds) {
    keys.push_back(kClasses + std::string(kinds::kTorrentExtension) + "\\OpenWithProgids");
    keys.push_back(classes);
    keys.push_back(std::string(kRegisteredApplicationsKey));
  }
  // Deepest first, so that a parent is looked at after its children.
  std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
  });
  return keys;
}

// The NUL belongs to the stored data of a REG_SZ and ReadRaw leaves it in, so a comparison needs
// it here too.
RawValue Sz(std::string_view text) { return {regtype::kSz, std::string(text) + '\0'}; }

// An earlier version kept the backup inside the settings key: it is moved beside it, value by
// value (the names are all known), and removed; an existing backup in the new place wins.
void MoveLegacyBackup(RegRoot root) {
  const std::string legacy(kLegacyRecordBackupKey);
  if (!KeyExists(root, legacy)) return;
  const auto program = ReadRaw(root, legacy, kProgramValue);
  if (program && !ReadRaw(root, std::string(kRecordBackupKey), kProgramValue)) {
    RegistrySeam::Get().DeleteKeyTree(root, std::string(kRecordBackupKey));
    const auto copy = [&](const std::string& part, std::string_view name) {
      if (const auto value = ReadRaw(root, legacy + part, name)) WriteRaw(root, std::string(kRecordBackupKey) + part, name, *value);
    };
    for (const std::string part : {"\\Original", "\\Written"}) {
      RegistrySeam::Get().CreateKey(root, std::string(kRecordBackupKey) + part, regaccess::kAllAccess);
      for (const TrackedValue& value : TrackedValues()) copy(part, BackupName(value.key, value.name));
    }
    RegistrySeam::Get().CreateKey(root, kNewKeysKey, regaccess::kAllAccess);
    for (const std::string& key : TrackedKeys()) copy("\\NewKeys", key);
    // Last, as when it is taken: the moved backup is complete once it names its program.
    WriteRaw(root, std::string(kRecordBackupKey), kProgramValue, *program);
  }
  RegistrySeam::Get().DeleteKeyTree(root, legacy);
  // Under the machine's root the settings key held nothing but the backup.
  if (root == RegRoot::LocalMachine) DeleteIfEmpty(root, "Software\\Velmarc\\Quorvane");
}

}  // namespace

// Must match what RegisterFileAssociation and RegisterProtocolHandler write: a value added only
// there would be neither backed up nor restored.
std::vector<RecordValue> ClassicRecordValues(bool isMagnet, std::string_view programPath) {
  const std::string icon = IconReference(programPath, kinds::kIconIndex), command = OpenCommand(programPath);
  if (isMagnet) {
    const std::string scheme = kClasses + std::string(kinds::kMagnetScheme);
    return {{scheme, "", std::string(kinds::kMagnetDescription)},
            {scheme, "URL Protocol", ""},
            {scheme + "\\DefaultIcon", "", icon},
            {scheme + "\\Shell\\Open", "", "&Open"},
            {scheme + "\\Shell\\Open\\Command", "", command}};
  }
  const std::string progId = kClasses + std::string(kinds::kTorrentProgId);
  return {{kClasses + std::string(kinds::kTorrentExtension), "", std::string(kinds::kTorrentProgId)},
          {progId, "", std::string(kinds::kTorrentDescription)},
          {progId + "\\DefaultIcon", "", icon},
          {progId + "\\Shell\\Open", "", "&Open"},
          {progId + "\\Shell\\Open\\Command", "", command}};
}

bool HasRecordBackup(RegRoot root) {
  MoveLegacyBackup(root);
  return ReadRaw(root, std::string(kRecordBackupKey), kProgramValue).has_value();
}

std::string RecordBackupProgram(RegRoot root) {
  MoveLegacyBackup(root);
  const auto program = ReadRaw(root, std::string(kRecordBackupKey), kProgramValue);
  if (!program || (program->type != regtype::kSz && program->type != regtype::kExpandSz)) return {};
  return program->data.substr(0, program->data.find('\0'));
}

std::optional<std::string> OriginalRecordText(RegRoot root, std::string_view key, std::string_view name) {
  if (!HasRecordBackup(root)) return std::nullopt;
  const auto value = ReadRaw(root, kOriginalKey, BackupName(std::string(key), name));
  if (!value || (value->type != regtype::kSz && value->type != regtype::kExpandSz)) return std::nullopt;
  return value->data.substr(0, value->data.find('\0'));
}

void BackUpClassicRecords(RegRoot root, std::string_view programPath) {
  // Reading again after a take-over would save the program's own values as the originals, so a
  // second call only updates the program name.
  if (!HasRecordBackup(root)) {
    // A backup without its program value was cut short: it is taken again, whole.
    RegistrySeam::Get().DeleteKeyTree(root, std::string(kRecordBackupKey));
    if (RegistrySeam::Get().CreateKey(root, kOriginalKey, regaccess::kAllAccess) == nullptr ||
        RegistrySeam::Get().CreateKey(root, kNewKeysKey, regaccess::kAllAccess) == nullptr)
      throw ERegistryException("Failed to set data for '" + std::string(kRecordBackupKey) + "'");
    // A value that does not exist leaves no entry, and restore takes the missing entry as the sign
    // to delete it.
    for (const TrackedValue& value : TrackedValues())
      if (const auto original = ReadRaw(root, value.key, value.name))
        WriteRaw(root, kOriginalKey, BackupName(value.key, value.name), *original);
    for (const std::string& key : TrackedKeys())
      if (!KeyExists(root, key)) WriteRaw(root, kNewKeysKey, key, Sz(""));
  }
  // Written last: a backup is complete once it names its program.
  WriteRaw(root, std::string(kRecordBackupKey), kProgramValue, Sz(programPath));
}

void NoteWrittenRecords(RegRoot root, const std::vector<RecordValue>& written) {
  if (!HasRecordBackup(root)) return;
  // Each value is read back, so one whose write was refused is not noted with data it never held;
  // an earlier note for it stays as it was.
  for (const RecordValue& value : written)
    if (ReadRaw(root, value.key, value.name) == Sz(value.data))
      WriteRaw(root, kWrittenKey, BackupName(value.key, value.name), Sz(value.data));
}

namespace {

// Puts back each of the values that still holds exactly what Quorvane wrote, and removes the
// keys it created once they are empty.
void RestoreRecords(RegRoot root, std::initializer_list<bool> kinds) {
  RegistryBackend& backend = RegistrySeam::Get();
  for (const TrackedValue& value : TrackedValues(kinds)) {
    const std::string backupName = BackupName(value.key, value.name);
    const auto written = ReadRaw(root, kWrittenKey, backupName);
    if (!written || ReadRaw(root, value.key, value.name) != written) continue;  // changed since, or never ours
    auto key = backend.OpenKey(root, value.key, regaccess::kAllAccess);
    if (key == nullptr) continue;
    if (const auto original = ReadRaw(root, kOriginalKey, backupName))
      key->SetValue(value.name, original->type, original->data);
    else
      key->DeleteValue(value.name);
  }
  for (const std::string& key : TrackedKeys(kinds))
    if (ReadRaw(root, kNewKeysKey, key)) DeleteIfEmpty(root, key);
}

}  // namespace

std::optional<std::string> ReplacedOwnerCommand(RegRoot root, bool isMagnet) {
  if (isMagnet) return OriginalRecordText(root, kClasses + std::string(kinds::kMagnetScheme) + "\\Shell\\Open\\Command", "");
  const auto progId = OriginalRecordText(root, kClasses + std::string(kinds::kTorrentExtension), "");
  if (!progId || progId->empty()) return std::nullopt;
  const std::string command = kClasses + *progId + "\\Shell\\Open\\Command";
  if (*progId == kinds::kTorrentProgId) return OriginalRecordText(root, command, "");
  const auto current = ReadRaw(root, command, "");
  if (!current || (current->type != regtype::kSz && current->type != regtype::kExpandSz)) return std::nullopt;
  return current->data.substr(0, current->data.find('\0'));
}

bool RestoreKindRecords(RegRoot root, bool isMagnet) {
  if (!HasRecordBackup(root)) return false;
  RestoreRecords(root, {isMagnet});
  return true;
}

bool RestoreClassicRecords(RegRoot root) {
  if (!HasRecordBackup(root)) return false;
  RestoreRecords(root, {false, true});
  RegistrySeam::Get().DeleteKeyTree(root, std::string(kRecordBackupKey));
  // Under the machine's root nothing else of Quorvane lives in the vendor's key.
  if (root == RegRoot::LocalMachine) DeleteIfEmpty(root, "Software\\Velmarc");
  return true;
}

}  // namespace qv
