#include "platform/RegistryMemory.h"

#include <vector>

#include "platform/RtlText.h"

namespace qv {

// Map keys are upper-cased for matching without regard to case, while the spelling as written is
// kept beside them for snapshots. Children sit behind unique_ptr, so a node keeps its address
// while siblings are added, which the raw pointers in open handles rely on. Removing a tree frees
// its nodes, so handles to them must not be used afterwards.
struct MemoryRegistry::Node {
  std::string name;
  std::map<std::string, std::pair<std::string, Value>> values;  // upper-case name -> (name, value)
  std::map<std::string, std::unique_ptr<Node>> children;         // upper-case name -> node
};

namespace {

constexpr std::string_view kClasses = "Software\\Classes";

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    // Empty parts are dropped, so leading, trailing and doubled separators make no difference:
    // "\A\\B\" gives "A" and "B", and an empty path gives no parts, meaning the root itself.
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + "\\" + std::string(b);
}

// Ends every part with a separator so that prefix comparison matches whole parts only. For the
// current user "Software\Foo" becomes "1|SOFTWARE\FOO\", which is a prefix of the key for
// "Software\Foo\Bar" but not of the one for "Software\FooBar".
std::string Canonical(RegRoot root, std::string_view path) {
  std::string key = std::to_string(static_cast<int>(root)) + "|";
  for (const auto& part : SplitPath(path)) key += AsciiUpper(part) + "\\";
  return key;
}

}  // namespace

// A key handle. For HKEY_CLASSES_ROOT it holds the per-user and the machine-wide node of the
// same path; values are looked up per-user first.
class MemoryRegistryKey : public RegistryKey {
 public:
  // At least one node must be given, since writing and deleting use the machine node unchecked
  // when there is no user node. The nodes are borrowed from the registry.
  MemoryRegistryKey(MemoryRegistry::Node* user, MemoryRegistry::Node* machine, bool failReads)
      : user_(user), machine_(machine), failReads_(failReads) {}

  bool QueryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
    const MemoryRegistry::Value* value = Lookup(name);
    if (value == nullptr) return false;
    type = value->type;
    size = static_cast<uint32_t>(value->data.size());
    return true;
  }

  bool QueryValue(std::string_view name, uint32_t& type, std::string& data) override {
    const MemoryRegistry::Value* value = Lookup(name);
    // The failure flag is tested here but not in QueryValueInfo, so a caller gets a size first and
    // then a failed read.
    if (value == nullptr || failReads_) return false;
    type = value->type;
    data = value->data;
    return true;
  }

  bool SetValue(std::string_view name, uint32_t type, std::string_view data) override {
    MemoryRegistry::Node* target = user_ != nullptr ? user_ : machine_;
    // Replaces type, data and the stored spelling of the name together, so the latest spelling is
    // the one a snapshot shows.
    target->values[AsciiUpper(name)] = {std::string(name), {type, std::string(data)}};
    return true;
  }

  bool DeleteValue(std::string_view name) override {
    // Only one node is touched: after a per-user value is removed through a merged handle, a
    // machine-wide value of the same name becomes visible to lookups.
    MemoryRegistry::Node* target = user_ != nullptr ? user_ : machine_;
    return target->values.erase(AsciiUpper(name)) > 0;
  }

  bool IsEmpty() override {
    for (const MemoryRegistry::Node* node : {user_, machine_})
      if (node != nullptr && (!node->values.empty() || !node->children.empty())) return false;
    return true;
  }

  // For HKEY_CLASSES_ROOT the union of both nodes, each name once.
  std::vector<std::string> SubKeyNames() override {
    std::map<std::string, std::string> names;
    for (const MemoryRegistry::Node* node : {user_, machine_})
      if (node != nullptr)
        for (const auto& [upper, child] : node->children) names.emplace(upper, child->name);
    return Values(names);
  }

  std::vector<std::string> ValueNames() override {
    std::map<std::string, std::string> names;
    for (const MemoryRegistry::Node* node : {user_, machine_})
      if (node != nullptr)
        for (const auto& [upper, value] : node->values) names.emplace(upper, value.first);
    return Values(names);
  }

 private:
  static std::vector<std::string> Values(const std::map<std::string, std::string>& names) {
    std::vector<std::string> out;
    for (const auto& [upper, name] : names) out.push_back(name);
    return out;
  }

  const MemoryRegistry::Value* Lookup(std::string_view name) const {
    for (const MemoryRegistry::Node* node : {user_, machine_}) {
      if (node == nullptr) continue;
      auto it = node->values.find(AsciiUpper(name));
      if (it != node->values.end()) return &it->second.second;
    }
    return nullptr;
  }

  MemoryRegistry::Node* user_;
  MemoryRegistry::Node* machine_;
  bool failReads_;
};

MemoryRegistry::MemoryRegistry() : currentUser_(std::make_unique<Node>()), localMachine_(std::make_unique<Node>()) {}
MemoryRegistry::~MemoryRegistry() = default;

// Expects a real root: the classes root must already have been translated by the caller, because
// anything but the local machine walks the per-user tree. An empty path gives the root node, and a
// missing part gives null without creating anything.
MemoryRegistry::Node* MemoryRegistry::Find(RegRoot root, std::string_view path) {
  Node* node = root == RegRoot::LocalMachine ? localMachine_.get() : currentUser_.get();
  for (const auto& part : SplitPath(path)) {
    auto it = node->children.find(AsciiUpper(part));
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

MemoryRegistry::Node* MemoryRegistry::Create(RegRoot root, std::string_view path) {
  Node* node = root == RegRoot::LocalMachine ? localMachine_.get() : currentUser_.get();
  for (const auto& part : SplitPath(path)) {
    // Indexing inserts a null child when the part is missing, and the next step fills it at once,
    // so no null child stays in the map. An existing key keeps its first spelling.
    auto& child = node->children[AsciiUpper(part)];
    if (child == nullptr) {
      child = std::make_unique<Node>();
      child->name = part;
    }
    node = child.get();
  }
  return node;
}

bool MemoryRegistry::Denied(RegRoot root, std::string_view path, uint32_t access) const {
  const std::string key = Canonical(root, path);
  // One shared bit is enough to refuse, and a denial on a parent also covers the keys below it. An
  // access mask of 0 is never refused.
  for (const auto& [prefix, bits] : denials_)
    if ((bits & access) != 0 && key.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

std::unique_ptr<RegistryKey> MemoryRegistry::CreateKey(RegRoot root, std::string_view path, uint32_t access) {
  if (root == RegRoot::ClassesRoot) {
    // Writes through the merged view go to the per-user key when it exists, else machine-wide.
    const std::string classesPath = Join(kClasses, path);
    const RegRoot target = Find(RegRoot::CurrentUser, classesPath) ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    // Going round again with a real root applies the denials and failing reads recorded for the
    // tree that was chosen.
    return CreateKey(target, classesPath, access);
  }
  if (Denied(root, path, access)) return nullptr;
  Node* node = Create(root, path);
  const bool failReads = failingReads_.count(Canonical(root, path)) > 0;
  return root == RegRoot::LocalMachine ? std::make_unique<MemoryRegistryKey>(nullptr, node, failReads)
                                       : std::make_unique<MemoryRegistryKey>(node, nullptr, failReads);
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenKey(RegRoot root, std::string_view path, uint32_t access) {
  if (root == RegRoot::ClassesRoot) {
    const std::string classesPath = Join(kClasses, path);
    // A denied half is treated as missing, so the merged key still opens with the other half. It
    // fails only when neither is available.
    Node* user = Denied(RegRoot::CurrentUser, classesPath, access) ? nullptr : Find(RegRoot::CurrentUser, classesPath);
    Node* machine =
        Denied(RegRoot::LocalMachine, classesPath, access) ? nullptr : Find(RegRoot::LocalMachine, classesPath);
    if (user == nullptr && machine == nullptr) return nullptr;
    const bool failReads = failingReads_.count(Canonical(RegRoot::CurrentUser, classesPath)) > 0 ||
                           failingReads_.count(Canonical(RegRoot::LocalMachine, classesPath)) > 0;
    return std::make_unique<MemoryRegistryKey>(user, machine, failReads);
  }
  if (Denied(root, path, access)) return nullptr;
  Node* node = Find(root, path);
  if (node == nullptr) return nullptr;
  const bool failReads = failingReads_.count(Canonical(root, path)) > 0;
  return root == RegRoot::LocalMachine ? std::make_unique<MemoryRegistryKey>(nullptr, node, failReads)
                                       : std::make_unique<MemoryRegistryKey>(node, nullptr, failReads);
}

bool MemoryRegistry::DeleteKeyTree(RegRoot root, std::string_view path) {
  if (root == RegRoot::ClassesRoot) {
    // Both removals run before the results are combined; joining the calls with || would skip the
    // machine-wide tree once the per-user one succeeded.
    const bool user = DeleteKeyTree(RegRoot::CurrentUser, Join(kClasses, path));
    const bool machine = DeleteKeyTree(RegRoot::LocalMachine, Join(kClasses, path));
    return user || machine;
  }
  const auto parts = SplitPath(path);
  // A root cannot be removed, as it has no parent to erase it from. The denial check covers this
  // key and its parents, not denials set on keys further down.
  if (parts.empty() || Denied(root, path, regaccess::kDelete | regaccess::kSetValue)) return false;
  std::string parentPath;
  // Joins all parts but the last: "A\B\C" gives the parent "A\B", from which "C" is erased along
  // with its subtree.
  for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath = Join(parentPath, parts[i]);
  Node* parent = Find(root, parentPath);
  return parent != nullptr && parent->children.erase(AsciiUpper(parts.back())) > 0;
}

void MemoryRegistry::Deny(RegRoot root, std::string_view path, uint32_t deniedAccess) {
  // Setting a denial again replaces the earlier bits and does not add to them. Handles already
  // open are unaffected, because access is checked only on opening.
  const std::string key = Canonical(root, path);
  if (deniedAccess == 0)
    denials_.erase(key);
  else
    denials_[key] = deniedAccess;
}

namespace {

// Declared ahead because Snapshot calls it and its definition comes later.
void SnapshotNode(const MemoryRegistry::Node& node, const std::string& path,
                  std::map<std::string, MemoryRegistry::Value>& out);

}  // namespace

std::map<std::string, MemoryRegistry::Value> MemoryRegistry::Snapshot(RegRoot root) const {
  std::map<std::string, Value> out;
  SnapshotNode(root == RegRoot::LocalMachine ? *localMachine_ : *currentUser_, "", out);
  return out;
}

namespace {

void SnapshotNode(const MemoryRegistry::Node& node, const std::string& path,
                  std::map<std::string, MemoryRegistry::Value>& out) {
  // The key gets an entry of its own so that empty keys show up in comparisons. The root has no
  // such entry, but its values appear as "|name"; a default value appears as "path|".
  if (!path.empty()) out[path] = {};
  for (const auto& [upper, named] : node.values) out[path + "|" + named.first] = named.second;
  for (const auto& [upper, child] : node.children) SnapshotNode(*child, Join(path, child->name), out);
}

}  // namespace

// The path must match exactly, unlike a denial, so keys below it are unaffected. The flag is
// copied into a handle when it is opened, so call this before opening the key.
void MemoryRegistry::FailReads(RegRoot root, std::string_view path, bool fail) {
  const std::string key = Canonical(root, path);
  if (fail)
    failingReads_[key] = true;
  else
    failingReads_.erase(key);
}

}  // namespace qv
