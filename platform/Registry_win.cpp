// The real Windows registry behind RegistryBackend.
#include <windows.h>

#include "platform/Handle_win.h"
#include "platform/Registry.h"

namespace qv {
namespace {

// These are predefined handles that need no opening or closing, so no one owns the result.
HKEY RootHandle(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser: break;
  }
  return HKEY_CURRENT_USER;
}

// Owns one open HKEY; closes it when destroyed.
class WinRegistryKey : public RegistryKey {
 public:
  explicit WinRegistryKey(HKEY key) : key_(key) {}

  bool QueryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
    const std::string valueName(name);
    DWORD valueType = 0, byteCount = 0;
    if (RegQueryValueExA(key_.Get(), valueName.c_str(), nullptr, &valueType, nullptr, &byteCount) != ERROR_SUCCESS)
      return false;
    type = valueType;
    size = byteCount;
    return true;
  }

  bool QueryValue(std::string_view name, uint32_t& type, std::string& data) override {
    const std::string valueName(name);
    // Most values (a program's path) fit: one call then gives the type and the data.
    char buffer[1024];
    DWORD firstType = 0, firstCount = sizeof buffer;
    const LONG first = RegQueryValueExA(key_.Get(), valueName.c_str(), nullptr, &firstType, reinterpret_cast<BYTE*>(buffer),
                                        &firstCount);
    if (first == ERROR_SUCCESS) {
      data.assign(buffer, firstCount);
      type = firstType;
      return true;
    }
    if (first != ERROR_MORE_DATA) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {  // the value may grow between the two calls
      DWORD valueType = 0, byteCount = 0;
      if (RegQueryValueExA(key_.Get(), valueName.c_str(), nullptr, &valueType, nullptr, &byteCount) != ERROR_SUCCESS)
        return false;
      data.assign(byteCount, '\0');
      const LONG status = RegQueryValueExA(key_.Get(), valueName.c_str(), nullptr, &valueType,
                                           reinterpret_cast<BYTE*>(data.data()), &byteCount);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return false;
      data.resize(byteCount);
      type = valueType;
      return true;
    }
    return false;
  }

  bool SetValue(std::string_view name, uint32_t type, std::string_view data) override {
    const std::string valueName(name);
    return RegSetValueExA(key_.Get(), valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  }

  bool DeleteValue(std::string_view name) override {
    const std::string valueName(name);
    return RegDeleteValueA(key_.Get(), valueName.c_str()) == ERROR_SUCCESS;
  }

  bool IsEmpty() override {
    DWORD subKeys = 0, values = 0;
    return RegQueryInfoKeyA(key_.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys == 0 && values == 0;
  }

  std::vector<std::string> SubKeyNames() override {
    std::vector<std::string> names;
    char name[256];  // a key name has at most 255 characters
    for (DWORD index = 0;; ++index) {
      DWORD length = sizeof name;
      const LONG status = RegEnumKeyExA(key_.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_MORE_DATA) continue;  // longer than a name can be in this code page: skipped
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    std::string name(16384, '\0');  // a value name has at most 16,383 characters
    for (DWORD index = 0;; ++index) {
      DWORD length = static_cast<DWORD>(name.size());
      const LONG status = RegEnumValueA(key_.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name.data(), length);
    }
    return names;
  }

 private:
  RegistryKeyHandle key_;
};

// Holds no state: each call opens or deletes by full path from a root, and the keys it returns
// stay usable independently of it.
class WinRegistry : public RegistryBackend {
 public:
  std::unique_ptr<RegistryKey> CreateKey(RegRoot root, std::string_view path, uint32_t access) override {
    const std::string keyPath(path);
    HKEY key = nullptr;
    // Opens the key if it already exists, and otherwise creates it along with missing parents.
    // Non-volatile keys survive a restart.
    if (RegCreateKeyExA(RootHandle(root), keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<WinRegistryKey>(key);
  }

  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, std::string_view path, uint32_t access) override {
    const std::string keyPath(path);
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootHandle(root), keyPath.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<WinRegistryKey>(key);
  }

  bool DeleteKeyTree(RegRoot root, std::string_view path) override {
    const std::string keyPath(path);
    // RegDeleteTree with a subkey name removes that key too; the RegDeleteKey after it is for
    // a key it left behind, and finds none on Windows and Wine.
    if (RegDeleteTreeA(RootHandle(root), keyPath.c_str()) != ERROR_SUCCESS) return false;
    // The result is ignored because the tree removal above has already decided the outcome.
    RegDeleteKeyA(RootHandle(root), keyPath.c_str());
    return true;
  }
};

}  // namespace

template <>
RegistryBackend& SeamDefault<RegistryBackend>() {
  // Built on the first call and shared by all later ones, so the returned reference stays valid
  // until the process ends.
  static WinRegistry registry;
  return registry;
}

}  // namespace qv
