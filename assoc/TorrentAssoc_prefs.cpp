// The four preferences: string values of the settings key in HKEY_CURRENT_USER. Every call
// opens the key (creating it), reads or writes one value and closes it again.
#include "assoc/TorrentAssoc.h"

#include "platform/Registry.h"

namespace qv {
namespace {

std::string ValueName(std::string_view baseName, bool isMagnet) {
  return std::string(baseName) + (isMagnet ? "Magnet" : "");
}

void StoreValue(std::string_view baseName, std::string_view programPath, bool isMagnet) {
  TRegistry registry(regaccess::kAllAccess, RegRoot::CurrentUser);
  if (!registry.OpenKey(kSettingsKey, true)) return;
  registry.WriteString(ValueName(baseName, isMagnet), programPath);
  registry.CloseKey();
}

std::string ReadValue(std::string_view baseName, bool isMagnet) {
  TRegistry registry(regaccess::kAllAccess, RegRoot::CurrentUser);
  if (!registry.OpenKey(kSettingsKey, true)) return {};
  std::string value = registry.ReadString(ValueName(baseName, isMagnet));
  registry.CloseKey();
  return value;
}

}  // namespace

void SaveDefaultExe(std::string_view programPath, bool isMagnet) { StoreValue("DefaultExe", programPath, isMagnet); }
std::string ReadDefaultExe(bool isMagnet) { return ReadValue("DefaultExe", isMagnet); }
void SaveDefaultAssociation(std::string_view programPath, bool isMagnet) {
  StoreValue("DefaultAssociation", programPath, isMagnet);
}
std::string GetDefaultAssociation(bool isMagnet) { return ReadValue("DefaultAssociation", isMagnet); }

}  // namespace qv
