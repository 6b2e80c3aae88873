// The registry backends that contract tests run against: the in-memory one everywhere, and
// the real Windows registry in the Windows build.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace qv::test {

struct BackendFactory {
  std::string name;
  std::unique_ptr<RegistryBackend> (*make)();
};

std::vector<BackendFactory> RegistryBackendFactories();

// Makes the given backend the program's registry for the lifetime of the object.
class UseRegistry {
 public:
  explicit UseRegistry(RegistryBackend& backend) : override_(backend) {}

 private:
  RegistrySeam::Override override_;
};

}  // namespace qv::test
