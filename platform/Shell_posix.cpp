// Natively there is no shell: starting programs fails with "no association" (31), and the
// file test looks at the local file system.
#include <sys/stat.h>

#include "platform/Shell.h"

namespace qv {
namespace {

class PosixShell : public Shell {
 public:
  intptr_t Open(std::string_view, std::string_view, void*) override { return 31; }
  void HandOnForeground() override {}
  void NotifyAssociationsChanged() override {}
  bool FileExists(std::string_view path) override {
    if (path.empty()) return false;
    struct stat info{};
    return stat(std::string(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }
};

}  // namespace

template <>
Shell& SeamDefault<Shell>() {
  static PosixShell shell;
  return shell;
}

}  // namespace qv
