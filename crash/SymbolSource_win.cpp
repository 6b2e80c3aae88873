/*
 * Describes a code address by its module and, where possible, its procedure and line.
 * SymbolSource::Describe finds the module and asks TableOf for its packed data, which
 * LoadModuleSymbols decodes on first use; a module without such data is resolved through its
 * export table. Both ways read the image as mapped in memory, so they add virtual addresses to the
 * module's base and not file offsets.
 */
#include "crash/SymbolSource_win.h"

#include <cstring>

#include "platform/AnsiText_win.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

// Only 64-bit images pass, since the callers read the optional header in its PE32+ layout.
const IMAGE_NT_HEADERS64* NtHeaders(HMODULE module) {
  const auto base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) return nullptr;
  return nt;
}

// The nearest exported function at or below the address; forwarders are no code.
std::optional<SymbolLocation> ResolveFromExports(HMODULE module, uint64_t address) {
  const IMAGE_NT_HEADERS64* nt = NtHeaders(module);
  if (!nt) return std::nullopt;
  const auto base = reinterpret_cast<uint64_t>(module);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!directory.VirtualAddress || !directory.Size) return std::nullopt;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  const uint64_t rva = address - base;
  // One pass over the unsorted addresses keeps the highest one not above the target: with exports
  // at 0x1000 and 0x1400, 0x1480 belongs to the second.
  DWORD bestRva = 0;
  const char* bestName = nullptr;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    if (ordinals[i] >= exports->NumberOfFunctions) continue;
    const DWORD functionRva = functions[ordinals[i]];
    // An entry that points back into the export directory refers to the text naming another
    // module's function.
    const bool forwarder =
        functionRva >= directory.VirtualAddress && functionRva < directory.VirtualAddress + directory.Size;
    if (forwarder || functionRva > rva || functionRva < bestRva) continue;
    bestRva = functionRva;
    bestName = reinterpret_cast<const char*>(base + names[i]);
  }
  if (!bestName) return std::nullopt;
  SymbolLocation location;
  location.procedure = bestName;
  location.procedureStart = base + bestRva;
  return location;
}

}  // namespace

std::optional<SymbolTable> LoadModuleSymbols(HMODULE module) {
  const IMAGE_NT_HEADERS64* nt = NtHeaders(module);
  if (!nt) return std::nullopt;
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    // A section name of full length has no terminator, so the extra byte supplies it for strcmp.
    char name[IMAGE_SIZEOF_SHORT_NAME + 1] = {};
    std::memcpy(name, section->Name, IMAGE_SIZEOF_SHORT_NAME);
    if (std::strcmp(name, kSymbolSectionName) != 0) continue;
    const auto* data = reinterpret_cast<const uint8_t*>(module) + section->VirtualAddress;
    return SymbolTable::Parse({data, section->Misc.VirtualSize});
  }
  return std::nullopt;
}

// A failed load is cached as well, so a module without data is examined once. The returned
// reference stays valid when more modules are added, because map nodes do not move.
const std::optional<SymbolTable>& SymbolSource::TableOf(HMODULE module) {
  auto found = tables_.find(module);
  if (found == tables_.end()) found = tables_.emplace(module, LoadModuleSymbols(module)).first;
  return found->second;
}

StackEntry SymbolSource::Describe(uintptr_t address) {
  StackEntry entry;
  entry.address = address;
  HMODULE module = nullptr;
  // The flags make the call take an address in place of a name and leave the reference count
  // alone, so nothing is released here. An address outside every module returns with only the
  // address filled in.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module))
    return entry;
  char path[kMaxPathBytes] = "";
  GetModuleFileNameA(module, path, sizeof path);
  entry.moduleName = ExtractFileName(path);
  entry.moduleBase = reinterpret_cast<uintptr_t>(module);
  // The presence of a table decides: if it exists but cannot resolve the address, the exports are
  // not tried.
  if (const auto& table = TableOf(module))
    entry.location = table->Resolve(address, entry.moduleBase);
  else
    entry.location = ResolveFromExports(module, address);
  return entry;
}

}  // namespace qv
