// RtlGetVersion tells the true version; GetVersionEx stops at 6.2 for programs whose manifest
// does not name the newer systems.
#include <windows.h>

#include "platform/WindowsVersion.h"

namespace qv {
namespace {

struct OsVersionInfo {  // RTL_OSVERSIONINFOW
  ULONG size;
  ULONG major;
  ULONG minor;
  ULONG build;
  ULONG platformId;
  WCHAR servicePack[128];
};
using RtlGetVersionFunction = LONG(WINAPI*)(OsVersionInfo*);

class WinSystemVersion : public SystemVersion {
 public:
  WindowsVersion Get() override {
    OsVersionInfo info{};
    info.size = sizeof info;
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return {};
    return {info.major, info.minor, info.build};
  }
};

}  // namespace

template <>
SystemVersion& SeamDefault<SystemVersion>() {
  static WinSystemVersion version;
  return version;
}

}  // namespace qv
