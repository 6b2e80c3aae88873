// Resolves code addresses of this process to module, unit, procedure, line and source file:
// from the packed debug data of the program's own modules (section ".qvsym"), otherwise from
// the module's export table.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "crash/ReportFormat.h"
#include "crash/Symbols.h"

namespace qv {

// The packed debug data of a loaded module, if it carries any.
std::optional<SymbolTable> LoadModuleSymbols(HMODULE module);

// Keeps each module's decoded data for the life of one report.
class SymbolSource {
 public:
  StackEntry Describe(uintptr_t address);
  // The report line of one stack entry.
  std::string StackEntryText(uintptr_t address) { return FormatStackEntryLine(Describe(address)); }

 private:
  const std::optional<SymbolTable>& TableOf(HMODULE module);
  std::map<HMODULE, std::optional<SymbolTable>> tables_;
};

}  // namespace qv
