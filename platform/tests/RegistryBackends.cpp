/*
 * Lists the registry backends that the contract tests run against, each as a name and a function
 * that makes one. The tests own what they are given, while SeamDefault yields only a reference, so
 * RealRegistry is a small object they can own that passes each call on.
 */
#include "platform/tests/RegistryBackends.h"

#include "platform/RegistryMemory.h"

namespace qv::test {

#ifdef _WIN32
// The real registry, reached through the build's default backend.
class RealRegistry : public RegistryBackend {
 public:
  std::unique_ptr<RegistryKey> CreateKey(RegRoot root, std::string_view path, uint32_t access) override {
    return SeamDefault<RegistryBackend>().CreateKey(root, path, access);
  }
  std::unique_ptr<RegistryKey> OpenKey(RegRoot root, std::string_view path, uint32_t access) override {
    return SeamDefault<RegistryBackend>().OpenKey(root, path, access);
  }
  bool DeleteKeyTree(RegRoot root, std::string_view path) override {
    return SeamDefault<RegistryBackend>().DeleteKeyTree(root, path);
  }
};
#endif

std::vector<BackendFactory> RegistryBackendFactories() {
  std::vector<BackendFactory> factories{
      {"Memory", []() -> std::unique_ptr<RegistryBackend> { return std::make_unique<MemoryRegistry>(); }}};
#ifdef _WIN32
  // Each RealRegistry reaches the same lasting registry, so keys left behind by one test are there
  // for the next.
  factories.push_back({"Windows", []() -> std::unique_ptr<RegistryBackend> { return std::make_unique<RealRegistry>(); }});
#endif
  return factories;
}

}  // namespace qv::test
