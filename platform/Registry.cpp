/*
 * Keeps at most one registry key open, together with its path, and reads and writes string values
 * through it. Paths are resolved against the open key, and a new key replaces it only once it has
 * been opened, so a failed open leaves the old key and path in use.
 */
#include "platform/Registry.h"

#include "platform/Exception.h"

namespace qv {
namespace {

std::string Quoted(std::string_view format_head, std::string_view name) {
  return std::string(format_head) + " '" + std::string(name) + "'";
}

}  // namespace

TRegistry::TRegistry(uint32_t access, RegRoot root) : backend_(RegistrySeam::Get()), access_(access), root_(root) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(RegRoot root) {
  // The open key and its path belong to the old root, so they must not serve to resolve later
  // paths.
  CloseKey();
  root_ = root;
}

std::string TRegistry::ResolvePath(std::string_view path) const {
  const bool absolute = !path.empty() && path.front() == '\\';
  if (absolute) path.remove_prefix(1);
  // With "Software\Classes" open, "txt" gives "Software\Classes\txt", "\txt" gives "txt", and an
  // empty path gives the open key's own.
  if (absolute || key_ == nullptr || currentPath_.empty()) return std::string(path);
  return path.empty() ? currentPath_ : currentPath_ + "\\" + std::string(path);
}

bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
  const std::string full = ResolvePath(path);
  auto key = canCreate ? backend_.CreateKey(root_, full, access_) : backend_.OpenKey(root_, full, access_);
  if (key == nullptr) return false;
  key_ = std::move(key);
  currentPath_ = full;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view path) {
  const std::string full = ResolvePath(path);
  using namespace regaccess;
  // Goes from the widest rights to the narrowest, so a key that only lets its values be queried
  // still opens. The access given to the constructor plays no part here.
  for (uint32_t mask : {kRead, kReadControl | kEnumerateSubKeys | kQueryValue, kQueryValue}) {
    if (auto key = backend_.OpenKey(root_, full, mask)) {
      key_ = std::move(key);
      currentPath_ = full;
      return true;
    }
  }
  return false;
}

void TRegistry::CloseKey() {
  key_.reset();
  currentPath_.clear();
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  std::string data(value);
  // The terminating NUL is part of the data stored for a string value.
  data.push_back('\0');
  if (key_ == nullptr || !key_->SetValue(name, regtype::kSz, data))
    throw ERegistryException(Quoted("Failed to set data for", name));
}

std::string TRegistry::ReadString(std::string_view name) {
  if (key_ == nullptr) return {};
  uint32_t type = 0;
  std::string data;
  // One read gives the type and the data. Only when it fails is the value looked at: missing
  // or empty, it is no text; there, it could not be read.
  if (!key_->QueryValue(name, type, data)) {
    uint32_t size = 0;
    if (!key_->QueryValueInfo(name, type, size) || size == 0) return {};
    throw ERegistryException(Quoted("Failed to get data for", name));
  }
  if (data.empty()) return {};
  if (type != regtype::kSz && type != regtype::kExpandSz)
    throw ERegistryException(Quoted("Invalid data type for", name));
  // Stored data may lack a NUL or hold more after it; the text ends at the first one, if there is
  // one.
  const size_t end = data.find('\0');
  return end == std::string::npos ? data : data.substr(0, end);
}

bool TRegistry::DeleteValue(std::string_view name) { return key_ != nullptr && key_->DeleteValue(name); }

}  // namespace qv
