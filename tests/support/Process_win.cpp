#include "tests/support/Process_win.h"

#include "platform/Handle_win.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

namespace qv::test {

std::wstring Wide(std::string_view utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures. With an explicit input length no NUL is counted, so the result
  // has exactly this size.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length, nullptr, nullptr);
  return out;
}

std::string BuildDir() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::string dir = Utf8(std::wstring_view(path, length));
  // The trailing backslash is kept, so callers append a file name directly.
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string ProductPath() { return BuildDir() + "quorvane.exe"; }
std::string RecorderPath() { return BuildDir() + "arg_recorder.exe"; }

std::string MakeTempDir(const std::string& label) {
  // Numbered within the process: two folders asked for within one tick of the clock (a
  // fast machine) are two folders all the same.
  static std::atomic<unsigned> made{0};
  wchar_t base[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, base);
  const std::string dir = Utf8(std::wstring_view(base, length)) + "qvtest-" + label + "-" +
                          std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
                          std::to_string(++made) + "\\";
  CreateDirectoryW(Wide(dir).c_str(), nullptr);
  return dir;
}

bool CopyTo(const std::string& from, const std::string& to) {
  // FALSE lets the copy replace an existing file.
  return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != FALSE;
}

// No value means the file could not be opened; an existing empty file gives an empty string.
// WaitForFile relies on the difference.
std::optional<std::string> ReadBytes(const std::string& path) {
  std::FILE* in = _wfopen(Wide(path).c_str(), L"rb");
  if (in == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

ChildProcess::ChildProcess(const std::string& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring mutableLine = Wide(commandLine);
  // Suspended until it is in its job, so that nothing it starts escapes the job.
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &info_)) {
    std::fprintf(stderr, "%s did not start: error %lu\n", commandLine.c_str(), GetLastError());
    info_ = {};
    return;
  }
  if (info_.hProcess == nullptr) {
    // A Unix program, which Wine runs outside Windows: nothing to hold or wait for, and the
    // thread "handle" it hands back is left over from its stack: closing it closed whatever
    // handle of this process bore that number (seen: the test program's standard output).
    info_ = {};
    return;
  }
  job_ = CreateJobObjectW(nullptr, nullptr);
  if (job_ != nullptr && !AssignProcessToJobObject(job_, info_.hProcess)) {
    CloseHandle(job_);
    job_ = nullptr;
  }
  ResumeThread(info_.hThread);
  CloseHandle(info_.hThread);
  info_.hThread = nullptr;
}

ChildProcess::~ChildProcess() {
  if (info_.hProcess == nullptr) return;
  // A timeout of 0 merely asks whether the process still runs. If it does, the job's members are
  // ended with it; if it has already exited, its descendants are left alone.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    if (job_ != nullptr) TerminateJobObject(job_, 99);
    // Needed when there is no job.
    TerminateProcess(info_.hProcess, 99);
  }
  if (job_ != nullptr) CloseHandle(job_);
  CloseHandle(info_.hProcess);
}

std::vector<DWORD> ProcessesIn(HANDLE job) {
  // The Windows structure ends in an array of one id; the 255 entries behind it make room for 256.
  struct {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } members{};
  members.list.NumberOfAssignedProcesses = 256;
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &members, sizeof members, nullptr)) return {};
  std::vector<DWORD> ids;
  for (DWORD i = 0; i < members.list.NumberOfProcessIdsInList; ++i)
    ids.push_back(static_cast<DWORD>(members.list.ProcessIdList[i]));
  return ids;
}

// Gives the full path of the process's image, or an empty string when the process is gone or
// cannot be opened.
std::string ProgramOf(DWORD processId) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  wchar_t image[MAX_PATH];
  DWORD length = MAX_PATH;
  if (!process || !QueryFullProcessImageNameW(process.Get(), 0, image, &length)) return {};
  return Utf8(std::wstring_view(image, length));
}

namespace {

// Whether a program of the system folder: helpers the system starts on a program's behalf
// (under Wine the menu builder after an association change, for instance) may outlive it.
bool IsSystemProgram(DWORD processId) {
  const std::wstring image = Wide(ProgramOf(processId));
  wchar_t system[MAX_PATH];
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  // Compares the start of the path without regard to case. The backslash check keeps a folder that
  // merely begins alike from matching: C:\Windows\System32\a.exe passes,
  // C:\Windows\System32x\a.exe does not. An unreadable path is empty and gives false, so
  // WaitForTree asks again.
  return systemLength > 0 && image.size() > systemLength && image[systemLength] == L'\\' &&
         CompareStringOrdinal(image.c_str(), static_cast<int>(systemLength), system, static_cast<int>(systemLength),
                              TRUE) == CSTR_EQUAL;
}

}  // namespace

bool ChildProcess::WaitForTree(DWORD timeoutMs) {
  if (info_.hProcess == nullptr) return true;
  // Taken before the first wait, so the time spent on the process counts towards the limit for its
  // descendants.
  const DWORD start = GetTickCount();
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  if (job_ == nullptr) return true;
  for (;;) {
    const std::vector<DWORD> members = ProcessesIn(job_);
    // Also true for an empty list, when all members have ended.
    if (std::all_of(members.begin(), members.end(), IsSystemProgram)) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
}

// No value means the program did not start or is still running at the end of the time.
std::optional<DWORD> ChildProcess::Wait(DWORD timeoutMs) {
  if (info_.hProcess == nullptr || WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::optional<DWORD> RunAndWait(const std::string& commandLine, DWORD timeoutMs) {
  // If the wait times out, the destructor ends the child before this function returns.
  ChildProcess child(commandLine);
  return child.Wait(timeoutMs);
}

std::optional<DWORD> RunTreeAndWait(const std::string& commandLine, DWORD timeoutMs) {
  ChildProcess child(commandLine);
  const std::optional<DWORD> code = child.Wait(timeoutMs);
  // The process has ended by now, so this waits for its descendants with a fresh timeout; the
  // whole call can take about twice timeoutMs.
  if (!code || !child.WaitForTree(timeoutMs)) return std::nullopt;
  return code;
}

std::string UniqueUnixPath(const std::string& label) {
  std::random_device random;
  return "/tmp/" + label + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random()) +
         std::to_string(random());
}

bool RunUnixCommand(const std::string& command, DWORD timeoutMs) {
  // Wine starts a Unix program without a process to wait for: the command leaves a marker
  // file when it has succeeded, and that is waited for.
  // Named apart from every other test's: tests of other Wine prefixes run beside this one, and
  // process ids repeat from prefix to prefix.
  const std::string marker = UniqueUnixPath("qv-unix-done");
  const std::string windowsMarker = "Z:" + marker;
  DeleteFileA(windowsMarker.c_str());
  // Not a ChildProcess: no job or suspended start for a program Wine runs outside Windows.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring line = Wide("/bin/sh -c \"" + command + " && touch " + marker + "\"");
  // Wine hands back no process for it, and a thread "handle" that is none (see ChildProcess).
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info) &&
      info.hProcess != nullptr) {
    WaitForSingleObject(info.hProcess, timeoutMs);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(windowsMarker.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  DeleteFileA(windowsMarker.c_str());
  return true;
}

std::optional<std::string> WaitForFile(const std::string& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  std::optional<std::string> bytes;
  // Returns what the first successful open finds, so the writer must put the file in place
  // complete, as the argument recorder does by renaming.
  while (!(bytes = ReadBytes(path))) {
    if (GetTickCount() - start > timeoutMs) return std::nullopt;
    Sleep(20);
  }
  return bytes;
}

std::optional<std::vector<std::string>> WaitForRecord(const std::string& path, DWORD timeoutMs) {
  const std::optional<std::string> bytes = WaitForFile(path, timeoutMs);
  if (!bytes) return std::nullopt;
  std::vector<std::string> arguments;
  size_t start_at = 0;
  // Each argument ends in a NUL, so empty ones survive: "a\0\0b\0" gives "a", "" and "b". Bytes
  // after the last NUL are ignored.
  for (size_t end; (end = bytes->find('\0', start_at)) != std::string::npos; start_at = end + 1)
    arguments.push_back(bytes->substr(start_at, end - start_at));
  return arguments;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  // One buffer serves every construction, so two threads must not construct a ScopedEnv at once.
  static wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(Wide(name_).c_str(), buffer, 32768);
  if (length > 0 && length < 32768) previous_ = Utf8(std::wstring_view(buffer, length));
  SetEnvironmentVariableW(Wide(name_).c_str(), Wide(value).c_str());
}

ScopedEnv::~ScopedEnv() {
  // Passing null removes the variable, as is right when no former value was saved. The temporary
  // wide strings live until the call returns.
  SetEnvironmentVariableW(Wide(name_).c_str(), previous_ ? Wide(*previous_).c_str() : nullptr);
}

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports this function and the one of Windows does not.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace qv::test
