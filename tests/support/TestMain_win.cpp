// The main function of every Windows test program: the program and every process it starts,
// directly or through the shell (which starts programs from the calling process), belong to
// one job that ends them all when the program ends, whatever way it ends (a failed assertion,
// a crash, or ctest's timeout killing it). A window left open by a failing test can then
// neither outlive it nor hold the test runner's output open.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void EndEveryChildWithThisProcess() {
  // Never closed: the system closes it as the process ends, and that ends the members.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess()))
    std::fprintf(stderr, "warning: no job for the test's processes (error %lu); a failing test may leave them\n",
                 GetLastError());
}

}  // namespace

int main(int argc, char** argv) {
  EndEveryChildWithThisProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
