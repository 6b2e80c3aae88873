// Without Windows the program's registry is an in-memory one that lives for the process.
#include "platform/RegistryMemory.h"

namespace qv {

template <>
RegistryBackend& SeamDefault<RegistryBackend>() {
  static MemoryRegistry registry;
  return registry;
}

}  // namespace qv
