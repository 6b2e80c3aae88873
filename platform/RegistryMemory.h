// An in-memory registry with the behaviour the program relies on: keys with a default value
// and named typed values, names matched without regard to case, creation with parents,
// per-key denial of access, and HKEY_CLASSES_ROOT as the merged view of the per-user and
// machine-wide classes keys, the per-user entry taking precedence.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Registry.h"

namespace qv {

class MemoryRegistry : public RegistryBackend {
 public:
  struct Value {
    uint32_t type = regtype::kSz;
    std::string data;
    bool operator==(const Value&) const = default;
  };
  struct Node;

  MemoryRegistry();
  ~MemoryRegistry() override;

  std::unique_ptr<RegistryKey> CreateKey(RegRoot root, std::string_view path, uint32_t access) override;
  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, std::string_view path, uint32_t access) override;
  bool DeleteKeyTree(RegRoot root, std::string_view path) override;

  // Refuses every open or creation of the key and the keys below it whose access mask
  // shares a bit with `deniedAccess` (0 lifts the denial). Removing such a key is refused
  // when the denial covers KEY_SET_VALUE or DELETE.
  void Deny(RegRoot root, std::string_view path, uint32_t deniedAccess);
  // Makes reads of values of this key fail after their size was obtained.
  void FailReads(RegRoot root, std::string_view path, bool fail = true);
  // Every key and value under a root, as "path" (a key) and "path|name" (a value) with names
  // as written, for comparing whole trees before and after.
  std::map<std::string, Value> Snapshot(RegRoot root) const;

 private:
  friend class MemoryRegistryKey;
  Node* Find(RegRoot root, std::string_view path);
  Node* Create(RegRoot root, std::string_view path);
  bool Denied(RegRoot root, std::string_view path, uint32_t access) const;

  std::unique_ptr<Node> currentUser_;
  std::unique_ptr<Node> localMachine_;
  std::map<std::string, uint32_t> denials_;  // "root|PATH" upper-cased -> denied bits
  std::map<std::string, bool> failingReads_;
};

}  // namespace qv
