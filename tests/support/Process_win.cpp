#include "tests/support/Process_win.h"

#include <fstream>
#include <iterator>

namespace qv::test {

std::string BuildDir() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, length);
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string ProductPath() { return BuildDir() + "quorvane.exe"; }
std::string RecorderPath() { return BuildDir() + "arg_recorder.exe"; }

std::string MakeTempDir(const std::string& label) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  const std::string dir = std::string(base) + "qvtest-" + label + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount()) + "\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

ChildProcess::ChildProcess(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string mutableLine = commandLine;
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
    info_ = {};
  if (info_.hThread != nullptr) CloseHandle(info_.hThread);
}

ChildProcess::~ChildProcess() {
  if (info_.hProcess == nullptr) return;
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
  CloseHandle(info_.hProcess);
}

std::optional<DWORD> ChildProcess::Wait(DWORD timeoutMs) {
  if (info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::optional<DWORD> RunAndWait(const std::string& commandLine, DWORD timeoutMs) {
  ChildProcess child(commandLine);
  return child.Wait(timeoutMs);
}

std::optional<std::vector<std::string>> WaitForRecord(const std::string& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > timeoutMs) return std::nullopt;
    Sleep(20);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start_at = 0;
  for (size_t end; (end = bytes.find('\0', start_at)) != std::string::npos; start_at = end + 1)
    arguments.push_back(bytes.substr(start_at, end - start_at));
  return arguments;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  char buffer[32768];
  const DWORD length = GetEnvironmentVariableA(name_.c_str(), buffer, sizeof buffer);
  if (length > 0 && length < sizeof buffer) previous_ = std::string(buffer, length);
  SetEnvironmentVariableA(name_.c_str(), value.c_str());
}

ScopedEnv::~ScopedEnv() { SetEnvironmentVariableA(name_.c_str(), previous_ ? previous_->c_str() : nullptr); }

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace qv::test
