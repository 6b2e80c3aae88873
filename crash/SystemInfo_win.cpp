/*
 * Collects operating system, processor, memory and display facts through the Windows API and the
 * CPUID instruction. Each of the four Read functions fills its own structure and can be called
 * independently, as they share no state. Most facts that cannot be obtained fall back to an empty
 * or zero value, or to a measurement for the processor frequency; a failed memory query raises an
 * exception.
 */
#include "crash/SystemInfo_win.h"

#include <windows.h>
#include <intrin.h>

#include <cstring>
#include <string>

#include "platform/Exception.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// The true version: GetVersionEx answers as the application's manifest allows.
OSVERSIONINFOEXW TrueVersion() {
  // If the function is not found, the version stays all zero, which WindowsName turns into plain
  // "Windows" and ProductTypeText into an empty text.
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
  if (rtlGetVersion) rtlGetVersion(&version);
  return version;
}

std::string WindowsName(const OSVERSIONINFOEXW& v) {
  const bool server = v.wProductType != VER_NT_WORKSTATION;
  // Joins both parts into one number for the switch: 6.1 becomes 601 and 10.0 becomes 1000.
  const DWORD version = v.dwMajorVersion * 100 + v.dwMinorVersion;
  // These releases share version 10.0, so the build number has to tell them apart. The limits are
  // tested from the highest down: a server build of 17763 fails the first test and passes the
  // second.
  if (version >= 1000) {
    if (server) return v.dwBuildNumber >= 20348 ? "Windows Server 2022" : v.dwBuildNumber >= 17763 ? "Windows Server 2019" : "Windows Server 2016";
    return v.dwBuildNumber >= 22000 ? "Windows 11" : "Windows 10";
  }
  switch (version) {
    case 603: return server ? "Windows Server 2012 R2" : "Windows 8.1";
    case 602: return server ? "Windows Server 2012" : "Windows 8";
    case 601: return server ? "Windows Server 2008 R2" : "Windows 7";
    case 600: return server ? "Windows Server 2008" : "Windows Vista";
    case 502: return "Windows Server 2003";
    case 501: return "Windows XP";
    case 500: return "Windows 2000";
    default: return "Windows";
  }
}

std::string ProductTypeText(BYTE productType) {
  switch (productType) {
    case VER_NT_WORKSTATION: return "Workstation";
    case VER_NT_DOMAIN_CONTROLLER: return "Domain Controller";
    case VER_NT_SERVER: return "Server";
    default: return "";
  }
}

// The length -1 converts the terminator too, so the buffer ends up as a complete C string.
std::string AnsiOf(const wchar_t* text) {
  char buffer[512] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return buffer;
}

struct CpuidRegisters {
  int eax, ebx, ecx, edx;
};

// The registers keep the order in which __cpuid delivers them; the brand string in
// ReadProcessorInfo copies the structure as 16 consecutive bytes and depends on it.
CpuidRegisters Cpuid(unsigned leaf) {
  int r[4];
  __cpuid(r, leaf);
  return {r[0], r[1], r[2], r[3]};
}

// The conversion to unsigned keeps the sign out of the shift when bit 31 is tested.
bool Bit(int value, int bit) { return (static_cast<unsigned>(value) >> bit) & 1; }

// The classic test of the flawed floating-point division of early processors.
bool DivisionIsFlawless() {
  // volatile makes the processor do the division at run time instead of the compiler in advance. A
  // correct result leaves a remainder of about 0, the flawed one 256.
  volatile double x = 4195835.0, y = 3145727.0;
  return x - (x / y) * y < 1.0;
}

// A result of 0 makes ReadProcessorInfo measure instead.
int RegistryFrequency() {
  DWORD mhz = 0, size = sizeof mhz;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                   RRF_RT_REG_DWORD, nullptr, &mhz, &size) != ERROR_SUCCESS)
    return 0;
  return static_cast<int>(mhz);
}

// Time-stamp counter ticks over a short interval of the performance counter.
int MeasuredFrequency() {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const unsigned long long ticks = __rdtsc();
  // Spins for at least a fiftieth of a second, so the caller is held up for about 20 ms.
  do QueryPerformanceCounter(&now);
  while (now.QuadPart - start.QuadPart < frequency.QuadPart / 50);
  const double seconds = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  // Ticks per second divided by a million give MHz, and 0.5 rounds to the nearest: 60,000,000
  // ticks in 0.02 s make 3000.
  return static_cast<int>(double(__rdtsc() - ticks) / seconds / 1e6 + 0.5);
}

// The screen's device context for the scope.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

SystemInfo ReadSystemInfo() {
  const OSVERSIONINFOEXW version = TrueVersion();
  SystemInfo info;
  info.name = WindowsName(version);
  info.productType = ProductTypeText(version.wProductType);
  info.major = version.dwMajorVersion;
  info.minor = version.dwMinorVersion;
  info.build = version.dwBuildNumber;
  info.servicePack = AnsiOf(version.szCSDVersion);
  return info;
}

ProcessorInfo ReadProcessorInfo() {
  ProcessorInfo cpu;
  const CpuidRegisters leaf0 = Cpuid(0);
  // CPUID spreads the twelve letters over EBX, EDX and ECX in that order; the thirteenth byte
  // stays zero as terminator.
  char vendor[13] = {};
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  cpu.vendor = vendor;

  // Leaf 1 is queried only if leaf 0 reports it; otherwise zeroed registers leave its features
  // off.
  const CpuidRegisters leaf1 = leaf0.eax >= 1 ? Cpuid(1) : CpuidRegisters{};
  cpu.mmx = Bit(leaf1.edx, 23);
  // One bit per extension, from SSE at bit 0 over SSE2, SSE3, SSSE3 and SSE4.1 to SSE4.2 at bit 5.
  // A processor with only SSE and SSE2 gives 3.
  cpu.sse = uint8_t(Bit(leaf1.edx, 25) | Bit(leaf1.edx, 26) << 1 | Bit(leaf1.ecx, 0) << 2 | Bit(leaf1.ecx, 9) << 3 |
                    Bit(leaf1.ecx, 19) << 4 | Bit(leaf1.ecx, 20) << 5);

  // The extended leaves have their own maximum, which must be checked before each group of them is
  // read.
  const unsigned maxExtended = static_cast<unsigned>(Cpuid(0x80000000).eax);
  if (maxExtended >= 0x80000001) {
    const CpuidRegisters ext = Cpuid(0x80000001);
    const bool amd = cpu.vendor == "AuthenticAMD";
    // This bit and the two 3DNow! bits are taken only from processors with AMD's vendor text; for
    // others the fields are false.
    cpu.mmxExtended = amd && Bit(ext.edx, 22);
    cpu.sse |= uint8_t(Bit(ext.ecx, 6) << 6 | Bit(ext.ecx, 11) << 7);  // SSE4A; XOP, the former SSE5
    cpu.amd3DNowExtended = amd && Bit(ext.edx, 30);
    cpu.amd3DNow = amd && Bit(ext.edx, 31);
    cpu.is64Bits = Bit(ext.edx, 29);
    cpu.dep = Bit(ext.edx, 20);
  }
  if (maxExtended >= 0x80000004) {
    // Three leaves deliver 16 bytes each; the 49th byte stays zero and ends the text.
    char brand[49] = {};
    for (unsigned i = 0; i < 3; ++i) {
      const CpuidRegisters part = Cpuid(0x80000002 + i);
      std::memcpy(brand + 16 * i, &part, 16);
    }
    cpu.name = Trim(brand);
  }
  cpu.fdivCorrect = DivisionIsFlawless();
  cpu.frequencyMHz = RegistryFrequency();
  if (cpu.frequencyMHz <= 0) cpu.frequencyMHz = MeasuredFrequency();
  return cpu;
}

MemoryStatus ReadMemoryStatus() {
  MEMORYSTATUSEX status{};
  // The call fails unless the structure's size is set beforehand.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) {
    // The code is saved first, since building the message could change the thread's last error.
    const DWORD error = GetLastError();
    throw EOSError(error, "System Error.  Code: " + std::to_string(error) + ".");
  }
  return {status.ullTotalPhys, status.ullAvailPhys};
}

DisplayInfo ReadDisplayInfo() {
  DisplayInfo display;
  display.width = GetSystemMetrics(SM_CXSCREEN);
  display.height = GetSystemMetrics(SM_CYSCREEN);
  const ScreenDC screen;
  // Colour depth is bits per plane times planes: 32 bits in one plane give 32.
  if (screen.Get()) display.bitsPerPixel = GetDeviceCaps(screen.Get(), BITSPIXEL) * GetDeviceCaps(screen.Get(), PLANES);
  return display;
}

}  // namespace qv
