// The Windows version seam: the true version on Windows (Wine's prefix says 6.1 unless told
// otherwise; the end-to-end tests change what it reports), nothing natively.
#include <gtest/gtest.h>

#include "platform/WindowsVersion.h"

namespace qv::test {
namespace {

TEST(WindowsVersion, TheDefaultReportsTheSystemTheProgramRunsOn) {
  const WindowsVersion version = SeamDefault<SystemVersion>().Get();
  EXPECT_EQ(SeamDefault<SystemVersion>().Get(), version) << "the same on every call";
#ifdef _WIN32
  EXPECT_GE(version, (WindowsVersion{6, 1, 0})) << "the program runs on Windows 7 and later";
  EXPECT_GT(version.build, 0u);
#else
  EXPECT_EQ(version, WindowsVersion{}) << "no Windows: older than every Windows";
#endif
}

}  // namespace
}  // namespace qv::test
