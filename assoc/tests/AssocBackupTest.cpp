// The backup contract on every registry backend: in-memory, and the real registry in the
// Windows build.
#include "assoc/tests/AssocBackupContract.h"

namespace qv::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Backends, RecordBackupContract, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
