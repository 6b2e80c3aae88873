/*
 * Sets and clears one environment variable, which programs started in between inherit; only its
 * presence counts, since HandOffMarked never compares its value.
 */
#include <cstdlib>

#include "platform/HandOffMark.h"

namespace qv {

HandOffMark::HandOffMark() { setenv(kHandOffMarkVariable, "1", 1); }
HandOffMark::~HandOffMark() { unsetenv(kHandOffMarkVariable); }

bool HandOffMarked() { return std::getenv(kHandOffMarkVariable) != nullptr; }

bool TakeHandOffMark() {
  const bool marked = HandOffMarked();
  if (marked) unsetenv(kHandOffMarkVariable);
  return marked;
}

}  // namespace qv
