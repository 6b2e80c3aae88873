// The facts of the report's system block: operating system, processor, memory, display.
#pragma once
#include <cstdint>

#include "crash/ReportFormat.h"

namespace qv {

SystemInfo ReadSystemInfo();
// Vendor, name and features from CPUID; the nominal frequency from the system's processor
// description, else measured.
ProcessorInfo ReadProcessorInfo();

struct MemoryStatus {
  uint64_t totalPhysical = 0;
  uint64_t freePhysical = 0;
};
// Raises EOSError when the memory status cannot be read.
MemoryStatus ReadMemoryStatus();

struct DisplayInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // 0 when the screen device cannot be reached
};
DisplayInfo ReadDisplayInfo();

}  // namespace qv
