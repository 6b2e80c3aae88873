// The mark of a hand-off: a program that Quorvane hands an argument to inherits an
// environment variable, and a Quorvane started with it never hands off again. So no chain of
// copies of Quorvane can start one another without end, whatever the registry says, while
// the program started receives exactly its usual command line.
#pragma once

namespace qv {

inline constexpr const char* kHandOffMarkVariable = "QUORVANE_HANDED_OFF";

// Marks the programs this process starts while the object lives.
class HandOffMark {
 public:
  HandOffMark();
  ~HandOffMark();
  HandOffMark(const HandOffMark&) = delete;
  HandOffMark& operator=(const HandOffMark&) = delete;
};

// True while this process's environment carries the mark.
bool HandOffMarked();

// True when this process was started by a hand-off. Removes the mark from this process's
// environment, so that what it starts later (a web page's browser) is not marked by it.
bool TakeHandOffMark();

}  // namespace qv
