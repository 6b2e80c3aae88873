// The shell's association records: written under the per-user or the machine-wide classes
// key, read through HKEY_CLASSES_ROOT, where the shell merges both with the per-user entry first.
#include <string>

#include "assoc/AssocExt.h"
#include "platform/Registry.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {
namespace {

constexpr std::string_view kClassesKey = "\\Software\\Classes\\";
constexpr std::string_view kOpenVerbName = "&Open";
constexpr std::string_view kOpenCommandKey = "\\Shell\\Open\\Command";

// A key that cannot be opened or created makes the write raise "Failed to set data for ''".
void WriteDefaultValue(TRegistry& registry, const std::string& keyPath, std::string_view data) {
  registry.OpenKey(keyPath, true);
  registry.WriteString("", data);
  registry.CloseKey();
}

// The DefaultIcon and open verb parts shared by both kinds of record, under the key that
// carries the record (the ProgID or the scheme).
void WriteIconAndOpenVerb(TRegistry& registry, const std::string& recordKey, std::string_view programPath,
                          int32_t iconIndex) {
  WriteDefaultValue(registry, recordKey + "\\DefaultIcon", IconReference(programPath, iconIndex));
  WriteDefaultValue(registry, recordKey + "\\Shell\\Open", kOpenVerbName);
  WriteDefaultValue(registry, recordKey + std::string(kOpenCommandKey), OpenCommand(programPath));
}

RegRoot RecordRoot(bool allUsers) { return allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser; }

// The default value of a key of the merged classes view; empty when the key is missing.
std::string ReadClassesDefault(TRegistry& classes, const std::string& keyPath) {
  if (!classes.OpenKeyReadOnly(keyPath)) return {};
  std::string value = classes.ReadString("");
  classes.CloseKey();
  return value;
}

std::string ReadUserChoice(const std::string& keyPath) {
  TRegistry registry(regaccess::kRead, RegRoot::CurrentUser);
  if (!registry.OpenKeyReadOnly(keyPath)) return {};
  return registry.ReadString("ProgId");
}

}  // namespace

std::string IconReference(std::string_view programPath, int32_t iconIndex) {
  return std::string(programPath) + "," + std::to_string(iconIndex);
}

std::string OpenCommand(std::string_view programPath) { return "\"" + std::string(programPath) + "\" \"%1\""; }

std::string GetProgIdCommand(std::string_view progId) {
  if (progId.empty()) return {};
  TRegistry classes(regaccess::kRead, RegRoot::ClassesRoot);
  return ReadClassesDefault(classes, std::string(progId) + std::string(kOpenCommandKey));
}

std::string GetFileUserChoice(std::string_view extension) {
  return ReadUserChoice("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + std::string(extension) +
                        "\\UserChoice");
}

std::string GetUrlUserChoice(std::string_view scheme) {
  return ReadUserChoice("Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\" + std::string(scheme) +
                        "\\UserChoice");
}

void RegisterFileAssociation(std::string_view extension, std::string_view progId, std::string_view description,
                             std::string_view programPath, int32_t iconIndex, bool notify, bool allUsers) {
  if (!FileExists(programPath)) return;
  TRegistry registry(regaccess::kAllAccess, RecordRoot(allUsers));
  const std::string progIdKey = std::string(kClassesKey) + std::string(progId);
  WriteDefaultValue(registry, std::string(kClassesKey) + std::string(extension), progId);
  WriteDefaultValue(registry, progIdKey, description);
  WriteIconAndOpenVerb(registry, progIdKey, programPath, iconIndex);
  if (notify) ShellSeam::Get().NotifyAssociationsChanged();
}

void RegisterProtocolHandler(std::string_view scheme, std::string_view description, std::string_view programPath,
                             int32_t iconIndex, bool notify, bool allUsers) {
  if (!FileExists(programPath)) return;
  TRegistry registry(regaccess::kAllAccess, RecordRoot(allUsers));
  const std::string schemeKey = std::string(kClassesKey) + std::string(scheme);
  registry.OpenKey(schemeKey, true);
  registry.WriteString("", description);
  registry.WriteString("URL Protocol", "");
  registry.CloseKey();
  WriteIconAndOpenVerb(registry, schemeKey, programPath, iconIndex);
  if (notify) ShellSeam::Get().NotifyAssociationsChanged();
}

std::string GetAssociation(std::string_view fileName) {
  TRegistry classes(regaccess::kRead, RegRoot::ClassesRoot);
  const std::string progId = ReadClassesDefault(classes, ExtractFileExt(fileName));
  if (progId.empty()) return {};
  return ReadClassesDefault(classes, progId + std::string(kOpenCommandKey));
}

std::string GetProtocolHandler(std::string_view scheme) {
  TRegistry classes(regaccess::kRead, RegRoot::ClassesRoot);
  return ReadClassesDefault(classes, std::string(scheme) + std::string(kOpenCommandKey));
}

// A command line that begins with a double quote gives the text between that quote and the
// next one ("" when there is none). Any other command line, such as one typed in by hand as
//   C:\Program Files\Client\client.exe /open %1
// gives the text up to the first blank, or the end, at which it names an existing file, so
// that a path with blanks survives; when there is no such place, the text up to the first blank.
std::string ExtractExeName(std::string_view commandLine) {
  if (commandLine.empty()) return {};
  if (commandLine.front() == '"') {
    const size_t closingQuote = commandLine.find('"', 1);
    if (closingQuote == std::string_view::npos) return {};
    return std::string(commandLine.substr(1, closingQuote - 1));
  }
  for (size_t blank = commandLine.find(' '); blank != std::string_view::npos; blank = commandLine.find(' ', blank + 1))
    if (FileExists(commandLine.substr(0, blank))) return std::string(commandLine.substr(0, blank));
  if (FileExists(commandLine)) return std::string(commandLine);
  return std::string(commandLine.substr(0, commandLine.find(' ')));
}

}  // namespace qv
