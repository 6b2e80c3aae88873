// Helpers of the Windows tests: start the build's programs and read what stand-ins recorded.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// The folder that holds the test executables, the product and the stand-ins, with "\".
std::string BuildDir();
// Full path of quorvane.exe in the build folder.
std::string ProductPath();
// Full path of the argument-recording stand-in.
std::string RecorderPath();
// A fresh, empty temporary folder for one test, with a trailing "\".
std::string MakeTempDir(const std::string& label);

// Starts a command line and waits for the process; its exit code, or nothing on timeout
// (the process is then terminated).
std::optional<DWORD> RunAndWait(const std::string& commandLine, DWORD timeoutMs = 20000);

// A running process, terminated when the object goes unless it has exited.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& commandLine);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  DWORD Id() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }
  std::optional<DWORD> Wait(DWORD timeoutMs);

 private:
  PROCESS_INFORMATION info_{};
};

// Waits until the file exists, then returns the NUL-separated arguments recorded in it.
std::optional<std::vector<std::string>> WaitForRecord(const std::string& path, DWORD timeoutMs = 10000);

// Sets an environment variable of this process (children inherit it) for a scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// True under Wine. Tests that write association records run only there, in the test's own
// prefix, never on a developer's Windows.
bool RunningUnderWine();

}  // namespace qv::test
