// Natively there is no Windows: the version is 0.0.0, older than any Windows.
#include "platform/WindowsVersion.h"

namespace qv {
namespace {

class PosixSystemVersion : public SystemVersion {
 public:
  WindowsVersion Get() override { return {}; }
};

}  // namespace

template <>
SystemVersion& SeamDefault<SystemVersion>() {
  static PosixSystemVersion version;
  return version;
}

}  // namespace qv
