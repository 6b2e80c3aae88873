/*
 * Asks each given module for its exported record function and copies what that returns into one
 * result entry per module, skipping modules without the export.
 */
#include "crash/UnitVersioning_win.h"

#include <windows.h>

#include "crash/UnitVersioning.h"

namespace qv {

std::vector<UnitVersioningModule> LoadUnitVersioningModules(const std::vector<ModuleEntry>& modules) {
  std::vector<UnitVersioningModule> result;
  for (const ModuleEntry& module : modules) {
    // A module's base address serves as its HMODULE, so the lookup needs no LoadLibrary call.
    const auto records = reinterpret_cast<UnitVersionRecordsFunction>(
        reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module.base), kUnitVersionExport)));
    if (!records) continue;
    unsigned count = 0;
    // Returns the array and writes its length to `count`.
    const UnitVersionEntry* entries = records(&count);
    UnitVersioningModule registered{module.base, {}};
    for (unsigned i = 0; i < count; ++i)
      registered.units.push_back({entries[i].logPath, entries[i].sourceFile, entries[i].revision, entries[i].date});
    result.push_back(std::move(registered));
  }
  return result;
}

}  // namespace qv
