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
// (the process and every process it started are then terminated).
std::optional<DWORD> RunAndWait(const std::string& commandLine, DWORD timeoutMs = 20000);

// Like RunAndWait, and waits on until every process it started has ended as well.
std::optional<DWORD> RunTreeAndWait(const std::string& commandLine, DWORD timeoutMs = 20000);

// The processes of a job that have not ended yet.
std::vector<DWORD> ProcessesIn(HANDLE job);
// The full path of a running process's program; empty when it cannot be read.
std::string ProgramOf(DWORD processId);

// A running process in a job of its own, so that the processes it starts (directly or
// through the shell) are known too. When the object goes while the process still runs, the
// process and all it started are terminated; once it has exited, what it handed on runs on
// (until the test program ends: see TestMain_win.cpp).
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& commandLine);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  DWORD Id() const { return info_.dwProcessId; }
  DWORD MainThreadId() const { return info_.dwThreadId; }
  HANDLE Handle() const { return info_.hProcess; }
  std::optional<DWORD> Wait(DWORD timeoutMs);
  // Waits until the process and every program it started have ended (helpers of the system
  // folder aside); false on timeout. What "nothing was started" is checked after: no fixed
  // time to wait for it.
  bool WaitForTree(DWORD timeoutMs = 20000);

 private:
  PROCESS_INFORMATION info_{};
  HANDLE job_ = nullptr;
};

// A path under /tmp that no other test uses, for what a Unix command writes.
std::string UniqueUnixPath(const std::string& label);

// Runs a shell command of the Unix side (xdotool, import) to its end; false when it failed
// or did not end in time.
bool RunUnixCommand(const std::string& command, DWORD timeoutMs = 10000);

// Waits until the file can be read, then returns its bytes. A writer that renames a finished
// file into place (MoveFileEx) keeps it open a moment longer: under Wine the file exists
// then but cannot be opened (sharing violation), so existence alone says nothing.
std::optional<std::string> WaitForFile(const std::string& path, DWORD timeoutMs = 20000);

// Waits for the record of the argument-recording stand-in (written complete under another
// name and renamed), then returns the NUL-separated arguments recorded in it.
std::optional<std::vector<std::string>> WaitForRecord(const std::string& path, DWORD timeoutMs = 20000);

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
