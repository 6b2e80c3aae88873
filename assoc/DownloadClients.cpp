#include "assoc/DownloadClients.h"

#include <algorithm>
#include <optional>

#include "assoc/AssocBackup.h"
#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"
#include "assoc/TorrentAssocKinds.h"
#include "platform/Exception.h"
#include "platform/IndirectString.h"
#include "platform/Registry.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {
namespace {

const std::string kClasses = "Software\\Classes\\";
constexpr std::string_view kOpenCommand = "\\shell\\open\\command";
const RegRoot kRoots[] = {RegRoot::CurrentUser, RegRoot::LocalMachine};

// A string value, or none when it is missing, of another type or the key cannot be opened.
std::optional<std::string> ReadText(RegRoot root, const std::string& key, std::string_view name) {
  auto handle = RegistrySeam::Get().OpenKey(root, key, regaccess::kQueryValue);
  uint32_t type = 0;
  std::string data;
  if (handle == nullptr || !handle->QueryValue(name, type, data)) return std::nullopt;
  if (type != regtype::kSz && type != regtype::kExpandSz) return std::nullopt;
  return data.substr(0, data.find('\0'));
}

std::vector<std::string> SubKeyNames(RegRoot root, const std::string& key) {
  auto handle = RegistrySeam::Get().OpenKey(root, key, regaccess::kRead);
  return handle != nullptr ? handle->SubKeyNames() : std::vector<std::string>();
}

std::vector<std::string> ValueNames(RegRoot root, const std::string& key) {
  auto handle = RegistrySeam::Get().OpenKey(root, key, regaccess::kRead);
  return handle != nullptr ? handle->ValueNames() : std::vector<std::string>();
}

// A key of the classes as the shell sees them: the user's first, then the machine's.
std::optional<std::string> ClassesText(const std::string& key, std::string_view name) {
  for (const RegRoot root : kRoots)
    if (auto text = ReadText(root, kClasses + key, name); text && !text->empty()) return text;
  return std::nullopt;
}

class Collector {
 public:
  Collector(bool isMagnet, std::string_view self) : kind_(kinds::Kind(isMagnet)), self_(self) {}

  // A program found through its open command, with the name it registered, if any.
  void AddCommand(const std::string& command, const std::string& registeredName = {}) {
    Add(ExtractExeName(command), command, registeredName);
  }
  void AddProgId(const std::string& progId, const std::string& registeredName = {}) {
    if (progId.empty() || SameTextAscii(progId, kind_.ownProgId)) return;
    if (const auto command = ClassesText(progId + std::string(kOpenCommand), "")) AddCommand(*command, registeredName);
  }
  // A program of Applications\<exe>, named by its FriendlyAppName.
  void AddApplication(const std::string& exe) {
    const std::string key = "Applications\\" + exe;
    const auto command = ClassesText(key + std::string(kOpenCommand), "");
    if (!command) return;
    std::optional<std::string> name = ClassesText(key, "FriendlyAppName");
    if (!name) name = ClassesText(key + "\\shell\\open", "FriendlyAppName");
    AddCommand(*command, name.value_or(""));
  }
  void Add(const std::string& program, const std::string& command, const std::string& registeredName) {
    if (program.empty() || IsSelfOrUninstaller(program, self_) || !FileExists(program)) return;
    const auto same = [&](const DownloadClient& client) { return SameTextAscii(client.program, program); };
    if (const auto it = std::find_if(clients_.begin(), clients_.end(), same); it != clients_.end()) {
      if (it->command.empty()) it->command = command;
      if (it->name.empty()) it->name = ResolveIndirectString(registeredName);
      return;
    }
    clients_.push_back({program, command, ResolveIndirectString(registeredName)});
  }

  std::vector<DownloadClient> Take() {
    for (DownloadClient& client : clients_)
      if (client.name.empty()) GetExeDescription(client.program, client.name);
    return std::move(clients_);
  }

 private:
  const kinds::AssociationKind& kind_;
  std::string_view self_;
  std::vector<DownloadClient> clients_;
};

// The key the kind's legacy lists hang from: the extension, or the scheme.
std::string KindKey(bool isMagnet) { return isMagnet ? "magnet" : std::string(kinds::kTorrentExtension); }

void FromRegisteredApplications(Collector& collector, bool isMagnet) {
  const std::string associations = isMagnet ? "\\URLAssociations" : "\\FileAssociations";
  for (const RegRoot root : kRoots) {
    for (const std::string& application : ValueNames(root, "Software\\RegisteredApplications")) {
      const auto capabilities = ReadText(root, "Software\\RegisteredApplications", application);
      if (!capabilities || capabilities->empty()) continue;
      const auto progId = ReadText(root, *capabilities + associations, KindKey(isMagnet));
      if (!progId) continue;
      std::optional<std::string> name = ReadText(root, *capabilities, "ApplicationName");
      collector.AddProgId(*progId, name.value_or(""));
    }
  }
}

void FromOpenWithLists(Collector& collector, bool isMagnet) {
  const std::string kindKey = KindKey(isMagnet);
  for (const RegRoot root : kRoots) {
    for (const std::string& progId : ValueNames(root, kClasses + kindKey + "\\OpenWithProgids"))
      collector.AddProgId(progId);
    // The legacy list: subkeys named by the program's file name.
    for (const std::string& exe : SubKeyNames(root, kClasses + kindKey + "\\OpenWithList")) collector.AddApplication(exe);
  }
  // The user's own list of programs used for the extension: values a, b, c... with file names.
  if (!isMagnet) {
    const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + kindKey;
    for (const std::string& value : ValueNames(RegRoot::CurrentUser, fileExts + "\\OpenWithList"))
      if (!SameTextAscii(value, "MRUList"))
        if (const auto exe = ReadText(RegRoot::CurrentUser, fileExts + "\\OpenWithList", value)) collector.AddApplication(*exe);
    for (const std::string& progId : ValueNames(RegRoot::CurrentUser, fileExts + "\\OpenWithProgids"))
      collector.AddProgId(progId);
    // Programs that name the extension among the types they open.
    for (const RegRoot root : kRoots)
      for (const std::string& exe : SubKeyNames(root, kClasses + "Applications"))
        if (ReadText(root, kClasses + "Applications\\" + exe + "\\SupportedTypes", kindKey)) collector.AddApplication(exe);
  }
}

void FromRecordsAndChoice(Collector& collector, bool isMagnet) {
  const kinds::AssociationKind& kind = kinds::Kind(isMagnet);
  for (const RegRoot root : kRoots) {
    try {
      const std::string recordKey = isMagnet ? std::string(kinds::kMagnetScheme)
                                             : ReadText(root, kClasses + std::string(kinds::kTorrentExtension), "").value_or("");
      if (recordKey.empty()) continue;
      if (const auto command = ReadText(root, kClasses + recordKey + std::string(kOpenCommand), ""))
        collector.AddCommand(*command);
    } catch (const ERegistryException&) {
      // An unreadable record names no program.
    }
  }
  try {
    collector.AddProgId(kind.readUserChoice());
  } catch (const ERegistryException&) {
  }
}

// The stored client, and the owner whose records the take-over replaced, kept in its backup.
void FromWhatTheTakeOverKept(Collector& collector, bool isMagnet) {
  for (const RegRoot root : kRoots)
    if (const auto command = ReplacedOwnerCommand(root, isMagnet)) collector.AddCommand(*command);
  try {
    const std::string stored = GetDefaultAssociation(isMagnet);
    collector.Add(stored, {}, {});
  } catch (const ERegistryException&) {
    // A stored client of the wrong type names no program.
  }
}

}  // namespace

std::vector<DownloadClient> FindDownloadClients(bool isMagnet, std::string_view selfPath) {
  Collector collector(isMagnet, selfPath);
  FromRegisteredApplications(collector, isMagnet);
  FromOpenWithLists(collector, isMagnet);
  FromRecordsAndChoice(collector, isMagnet);
  FromWhatTheTakeOverKept(collector, isMagnet);
  return collector.Take();
}

std::string DeclaredClientCommand(bool isMagnet, std::string_view program, std::string_view selfPath) {
  for (const DownloadClient& client : FindDownloadClients(isMagnet, selfPath))
    if (SameTextAscii(client.program, program)) return client.command;
  return {};
}

void OrderForMenu(std::vector<DownloadClient>& clients, std::string_view currentProgram) {
  std::stable_sort(clients.begin(), clients.end(), [&](const DownloadClient& a, const DownloadClient& b) {
    const bool aCurrent = SameTextAscii(a.program, currentProgram), bCurrent = SameTextAscii(b.program, currentProgram);
    if (aCurrent != bCurrent) return aCurrent;
    return AsciiLower(a.name) < AsciiLower(b.name);
  });
}

}  // namespace qv
