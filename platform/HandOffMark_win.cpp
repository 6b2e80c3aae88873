#include <windows.h>

#include "platform/HandOffMark.h"

namespace qv {

HandOffMark::HandOffMark() { SetEnvironmentVariableA(kHandOffMarkVariable, "1"); }
HandOffMark::~HandOffMark() { SetEnvironmentVariableA(kHandOffMarkVariable, nullptr); }

bool HandOffMarked() { return GetEnvironmentVariableA(kHandOffMarkVariable, nullptr, 0) != 0; }

bool TakeHandOffMark() {
  // The process's own block, not the C runtime's copy: that is what children inherit.
  const bool marked = HandOffMarked();
  if (marked) SetEnvironmentVariableA(kHandOffMarkVariable, nullptr);
  return marked;
}

}  // namespace qv
