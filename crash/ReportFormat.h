// Portable layout of the crash report's lines: number formats, stack entry lines, module
// lines, the system and processor lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// One argument of FormatText.
using FormatArg = std::variant<int64_t, uint64_t, std::string>;

// Formats with the run-time library's rules: %s, %d, %u, %x (upper-case digits, no leading
// zeros), %p (upper-case, at least eight digits), flags "-", width and precision ("%.8x",
// "%-12s"), and "%%". A format that does not match its arguments raises EConvertError.
std::string FormatText(std::string_view format, const std::vector<FormatArg>& args);

// Upper-case hexadecimal without leading zeros ("%x").
std::string HexText(uint64_t value);
// Upper-case hexadecimal padded to eight digits ("%p", "%.8x"); wider values keep every digit.
std::string Hex8Text(uint64_t value);

// Moves a clock frequency in MHz to the nearest of 0, 20, 33, 50, 60, 66, 80, 90 and 100
// within its hundred; the higher point wins a tie.
int RoundFrequency(int frequencyMHz);

struct ModuleEntry {
  std::string path;
  uint64_t base = 0;
};

// 1, -1 or 0 as entry i1's base address is above, below or equal to entry i2's. The whole
// address is compared: 64-bit modules differ above the low 32 bits.
int SortModulesListByAddressCompare(const std::vector<ModuleEntry>& list, size_t i1, size_t i2);
// Ascending base address, with SortModulesListByAddressCompare.
void SortModulesByAddress(std::vector<ModuleEntry>& list);

// What the debug data tells about one code address.
struct SymbolLocation {
  std::string unit;        // empty when unknown
  std::string procedure;   // without the unit's name
  uint64_t procedureStart = 0;
  bool hasLine = false;
  std::string sourceFile;  // file name without folder
  uint32_t line = 0;
  uint32_t procedureFirstLine = 0;  // 0 when unknown
  uint64_t lineStart = 0;           // address at which the line's code begins
};

struct StackEntry {
  uint64_t address = 0;
  std::string moduleName;  // file name of the module that holds the address; empty if none
  uint64_t moduleBase = 0;
  std::optional<SymbolLocation> location;
};

// "(%p){%-12s} " + the location text: "[%p] unit.procedure (Line %u, "file" + n) + $x",
// "[%p] unit.procedure + $x", "[%p] procedure + $x" or "[%p]".
std::string FormatStackEntryLine(const StackEntry& entry);

struct UnitVersionRecord {
  std::string logPath;
  std::string sourceFile;
  std::string revision;
  std::string date;
};

struct FileVersion {
  uint16_t major = 0, minor = 0, release = 0, build = 0;
  std::string fileVersion;  // the "FileVersion" string value
  std::string description;  // the "FileDescription" string value
};

struct ModuleReport {
  uint64_t base = 0;
  std::string path;
  std::optional<uint64_t> preferredBase;  // from the image header, when readable
  std::optional<FileVersion> version;     // when the file has a readable version resource
  // The unit records of each unit versioning module whose instance is this module.
  std::vector<std::vector<UnitVersionRecord>> unitModules;
};

// The lines of one module in the module block.
void AppendModuleLines(const ModuleReport& module, std::vector<std::string>& lines);

struct SystemInfo {
  std::string name;         // operating system's name
  std::string productType;  // "Workstation", "Server", ...
  uint32_t major = 0, minor = 0, build = 0;
  std::string servicePack;
};
std::string FormatSystemLine(const SystemInfo& system);

struct ProcessorInfo {
  std::string vendor;
  std::string name;
  int frequencyMHz = 0;
  bool fdivCorrect = true;
  bool mmxExtended = false, mmx = false;
  uint8_t sse = 0;  // bit 0 SSE, 1 SSE2, 2 SSE3, 3 SSSE3, 4 SSE4.1, 5 SSE4.2, 6 SSE4A, 7 SSE5
  bool amd3DNowExtended = false, amd3DNow = false;
  bool is64Bits = false, dep = false;
};
std::string FormatProcessorLine(const ProcessorInfo& processor);

std::string FormatMemoryLine(uint64_t totalBytes, uint64_t freeBytes);
std::string FormatDisplayLine(int width, int height, int bitsPerPixel);

}  // namespace qv
