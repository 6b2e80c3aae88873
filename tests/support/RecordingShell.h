// A stand-in shell for tests without Windows: records what would be started, whether the
// right to come to the front was handed on just before, and which files exist.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/HandOffMark.h"
#include "platform/Shell.h"

namespace qv::test {

class RecordingShell : public Shell {
 public:
  struct Launch {
    std::string file;
    std::string parameters;
    bool foregroundHandedOn = false;  // HandOnForeground came after the start before it
    bool handOffMarked = false;       // the program would inherit the mark of a hand-off
    bool operator==(const Launch&) const = default;
  };

  intptr_t Open(std::string_view file, std::string_view parameters, void*) override {
    launches.push_back(
        {std::string(file), std::string(parameters), std::exchange(foregroundPending_, false), HandOffMarked()});
    if (refused.count(std::string(file)) > 0) return 5;  // access denied
    return files.count(std::string(file)) > 0 ? 42 : 2;  // 2: file not found
  }
  void HandOnForeground() override { foregroundPending_ = true; }
  void NotifyAssociationsChanged() override { ++notifications; }
  bool FileExists(std::string_view path) override { return files.count(std::string(path)) > 0; }

  std::set<std::string> files;
  std::set<std::string> refused;  // files that exist but do not start
  std::vector<Launch> launches;
  int notifications = 0;

 private:
  bool foregroundPending_ = false;
};

// Makes a recording shell the program's shell for the lifetime of the object.
class UseShell {
 public:
  explicit UseShell(Shell& shell) : override_(shell) {}

 private:
  ShellSeam::Override override_;
};

}  // namespace qv::test
