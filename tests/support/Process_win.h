// Helpers of the Windows tests: start the build's programs and read what stand-ins recorded.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

// The tests' texts are UTF-8; these name files and start programs through the UTF-16
// calls, so nothing on the test's side passes through a code page.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The folder that holds the test executables, the product and the stand-ins, with "\".
std::string BuildDir();
// Full path of quorvane.exe in the build folder.
std::string ProductPath();
// Full path of the argument-recording stand-in.
std::string RecorderPath();
// A fresh, empty temporary folder for one test, with a trailing "\"; `label` may be in any
// script.
std::string MakeTempDir(const std::string& label);
// Copies a file (the build's programs into such folders); false when it fails.
bool CopyTo(const std::string& from, const std::string& to);
// The file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);

// Starts a command line (CreateProcessW) and waits for the process; its exit code, or nothing on timeout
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

// Runs a shell command of the Unix side (xdotool, import) to its end; false when it failed
// or did not end in time.
bool RunUnixCommand(const std::string& command, DWORD timeoutMs = 10000);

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
