// The main function of every Windows test program: the program and every process it starts,
// directly or through the shell (which starts programs from the calling process), belong to
// one job that ends them all when the program ends, whatever way it ends (a failed assertion,
// a crash, or ctest's timeout killing it). A window left open by a failing test can then
// neither outlive it nor hold the test runner's output open.
//
// The tests at the end hold every test program to that. For them the program also has two
// roles of its own, chosen by the environment variable QV_TEST_PROGRAM_ROLE before any test
// runs: "exit" ends at once with code 7; "hold:<file>" starts a suspended copy of itself,
// writes that copy's process id to the file and waits to be killed.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

HANDLE testJob = nullptr;

void EndEveryChildWithThisProcess() {
  // Never closed: the system closes it as the process ends, and that ends the members.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess()))
    std::fprintf(stderr, "warning: no job for the test's processes (error %lu); a failing test may leave them\n",
                 GetLastError());
  else
    testJob = job;
}

constexpr const wchar_t* kRole = L"QV_TEST_PROGRAM_ROLE";
constexpr DWORD kExitRoleCode = 7;

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

std::wstring Role() {
  wchar_t value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(kRole, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// Starts this program again with the role given (none for empty text).
PROCESS_INFORMATION StartThisProgram(const std::wstring& role, DWORD flags) {
  SetEnvironmentVariableW(kRole, role.empty() ? nullptr : role.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring line = L"\"" + ThisProgram() + L"\"";
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info)) info = {};
  SetEnvironmentVariableW(kRole, nullptr);
  return info;
}

// The "hold" role: a program whose job holds a process that never ends by itself.
int HoldAProcess(const std::wstring& file) {
  PROCESS_INFORMATION held = StartThisProgram(L"", CREATE_SUSPENDED);
  if (held.hProcess == nullptr) return 2;
  const std::wstring partial = file + L".part";
  std::FILE* out = _wfopen(partial.c_str(), L"wb");
  if (out == nullptr) return 3;
  std::fprintf(out, "%lu", held.dwProcessId);
  std::fclose(out);
  if (!MoveFileExW(partial.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) return 4;
  Sleep(60000);  // killed long before, by the test that started it
  return 5;
}

bool InJob(HANDLE process) {
  BOOL member = FALSE;
  return testJob != nullptr && IsProcessInJob(process, testJob, &member) && member;
}

TEST(TestProgramJob, HoldsTheProgramAndWhatItStartsDirectlyOrThroughTheShell) {
  ASSERT_NE(testJob, nullptr);
  EXPECT_TRUE(InJob(GetCurrentProcess()));

  PROCESS_INFORMATION direct = StartThisProgram(L"", CREATE_SUSPENDED);
  ASSERT_NE(direct.hProcess, nullptr);
  EXPECT_TRUE(InJob(direct.hProcess)) << "a program started directly";
  TerminateProcess(direct.hProcess, 1);
  CloseHandle(direct.hThread);
  CloseHandle(direct.hProcess);

  SetEnvironmentVariableW(kRole, L"exit");
  const std::wstring program = ThisProgram();
  SHELLEXECUTEINFOW shell{};
  shell.cbSize = sizeof shell;
  shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  shell.lpVerb = L"open";
  shell.lpFile = program.c_str();
  shell.nShow = SW_HIDE;
  const BOOL opened = ShellExecuteExW(&shell);
  SetEnvironmentVariableW(kRole, nullptr);
  ASSERT_TRUE(opened && shell.hProcess != nullptr) << "error " << GetLastError();
  EXPECT_TRUE(InJob(shell.hProcess)) << "a program started through the shell";
  ASSERT_EQ(WaitForSingleObject(shell.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(shell.hProcess, &code);
  EXPECT_EQ(code, kExitRoleCode);  // it ran, in its role
  CloseHandle(shell.hProcess);
}

// A test program that is killed (ctest's timeout) takes what it started with it.
TEST(TestProgramJob, AKilledProgramTakesItsProcessesWithIt) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"qv-job-holder-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(GetTickCount());
  PROCESS_INFORMATION holder = StartThisProgram(L"hold:" + file, 0);
  ASSERT_NE(holder.hProcess, nullptr);
  CloseHandle(holder.hThread);
  DWORD heldId = 0;
  for (const DWORD start = GetTickCount(); heldId == 0 && GetTickCount() - start < 20000; Sleep(20)) {
    std::FILE* in = _wfopen(file.c_str(), L"rb");  // renamed into place: whole once there
    if (in == nullptr) continue;
    if (std::fscanf(in, "%lu", &heldId) != 1) heldId = 0;
    std::fclose(in);
  }
  DeleteFileW(file.c_str());
  HANDLE held = heldId != 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, heldId) : nullptr;
  TerminateProcess(holder.hProcess, 9);
  WaitForSingleObject(holder.hProcess, 20000);
  CloseHandle(holder.hProcess);
  ASSERT_NE(held, nullptr) << "the holder named no process it started";
  const bool ended = WaitForSingleObject(held, 20000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "the process a killed test program started runs on";
  if (!ended) TerminateProcess(held, 1);
  CloseHandle(held);
}

}  // namespace

int main(int argc, char** argv) {
  EndEveryChildWithThisProcess();
  const std::wstring role = Role();
  if (role == L"exit") return kExitRoleCode;
  if (role.rfind(L"hold:", 0) == 0) return HoldAProcess(role.substr(5));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
