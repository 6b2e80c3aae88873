// The unit versioning registry: the records of every loaded module of the program, each
// read through the module's exported QvUnitVersionRecords.
#pragma once
#include <cstdint>
#include <vector>

#include "crash/ReportFormat.h"

namespace qv {

struct UnitVersioningModule {
  uint64_t instance = 0;  // the module's base address
  std::vector<UnitVersionRecord> units;
};

// One entry for each of the given modules that carries records, in the given order.
std::vector<UnitVersioningModule> LoadUnitVersioningModules(const std::vector<ModuleEntry>& modules);

}  // namespace qv
