// Lets the backup contract run on the real registry where that is a Wine prefix's.
#include <windows.h>

namespace qv::test {

extern bool (*gRealRegistryIsTestPrefix)();

namespace {

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

[[maybe_unused]] const bool registered = (gRealRegistryIsTestPrefix = UnderWine, true);

}  // namespace
}  // namespace qv::test
