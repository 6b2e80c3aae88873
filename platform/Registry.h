// The registry as the program sees it: a backend of keys with typed values (the real
// Windows registry, or an in-memory one), and TRegistry, the accessor that every
// operation of the program creates, uses and releases within one call.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Seam.h"

namespace qv {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

// Access rights and value types, with the numbers Windows gives them.
namespace regaccess {
constexpr uint32_t kQueryValue = 0x0001;
constexpr uint32_t kSetValue = 0x0002;
constexpr uint32_t kCreateSubKey = 0x0004;
constexpr uint32_t kEnumerateSubKeys = 0x0008;
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kReadControl = 0x00020000;
constexpr uint32_t kRead = 0x00020019;
constexpr uint32_t kWrite = 0x00020006;
constexpr uint32_t kAllAccess = 0x000F003F;
}  // namespace regaccess

namespace regtype {
constexpr uint32_t kNone = 0;
constexpr uint32_t kSz = 1;
constexpr uint32_t kExpandSz = 2;
constexpr uint32_t kBinary = 3;
constexpr uint32_t kDword = 4;
constexpr uint32_t kMultiSz = 7;
}  // namespace regtype

// An open key. Destroying it closes it.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Type and byte count of a value; false when the value does not exist. An empty name
  // is the key's default value.
  virtual bool QueryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) = 0;
  // Type and bytes of a value; false when it cannot be read.
  virtual bool QueryValue(std::string_view name, uint32_t& type, std::string& data) = 0;
  virtual bool SetValue(std::string_view name, uint32_t type, std::string_view data) = 0;
  // False when the value does not exist or cannot be removed.
  virtual bool DeleteValue(std::string_view name) = 0;
  // True when the key holds no value (not even a default one) and no subkey.
  virtual bool IsEmpty() = 0;
  // The names of the key's subkeys and of its values (the default value as ""), as written;
  // the key must have been opened with the right to enumerate or query.
  virtual std::vector<std::string> SubKeyNames() = 0;
  virtual std::vector<std::string> ValueNames() = 0;
};

// Paths are relative to the root, parts separated by "\".
class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;
  // Opens or creates the key with any missing parents; null when refused.
  virtual std::unique_ptr<RegistryKey> CreateKey(RegRoot root, std::string_view path, uint32_t access) = 0;
  // Opens an existing key; null when it is missing or access is refused.
  virtual std::unique_ptr<RegistryKey> OpenKey(RegRoot root, std::string_view path, uint32_t access) = 0;
  // Removes a key and everything below it; false when it is missing or removal is refused.
  virtual bool DeleteKeyTree(RegRoot root, std::string_view path) = 0;
};

using RegistrySeam = Seam<RegistryBackend>;

// The registry accessor: a root, an access mask and at most one open key.
class TRegistry {
 public:
  explicit TRegistry(uint32_t access = regaccess::kAllAccess, RegRoot root = RegRoot::CurrentUser);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(RegRoot root);
  RegRoot RootKey() const { return root_; }
  uint32_t Access() const { return access_; }

  // A leading "\" makes the path absolute from the root; otherwise it is relative to the
  // open key, or to the root when none is open. Failure raises nothing.
  bool OpenKey(std::string_view path, bool canCreate);
  // KEY_READ, falling back to READ_CONTROL|KEY_ENUMERATE_SUB_KEYS|KEY_QUERY_VALUE, then
  // KEY_QUERY_VALUE alone.
  bool OpenKeyReadOnly(std::string_view path);
  void CloseKey();
  bool HasOpenKey() const { return key_ != nullptr; }
  const std::string& CurrentPath() const { return currentPath_; }

  // REG_SZ with its terminating zero; raises "Failed to set data for '%s'".
  void WriteString(std::string_view name, std::string_view value);
  // Missing or zero-size value gives ""; REG_SZ and REG_EXPAND_SZ up to the first zero
  // byte (unexpanded); other types raise "Invalid data type for '%s'"; a failed read after
  // the size was known raises "Failed to get data for '%s'".
  std::string ReadString(std::string_view name);
  // Removes a value of the open key; false when there is none or it cannot be removed.
  bool DeleteValue(std::string_view name);

 private:
  std::string ResolvePath(std::string_view path) const;

  RegistryBackend& backend_;
  uint32_t access_;
  RegRoot root_;
  std::unique_ptr<RegistryKey> key_;
  std::string currentPath_;
};

}  // namespace qv
