#include "crash/LogFile_win.h"

#include <windows.h>

#include "crash/DateTimeText_win.h"
#include "crash/LogFile.h"

namespace qv {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::string SystemErrorText(DWORD code) {
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text(buffer != nullptr ? buffer : "", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string AnsiToUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(wideLength, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace

void SaveToLogFile(const std::string& fileName, std::string_view reportText) {
  LogFileState state = LogFileState::Created;
  FileHandle file(CreateFileA(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid()) {
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    state = size.QuadPart > 0 ? LogFileState::ExistingWithText : LogFileState::ExistingEmpty;
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
  }
  FileHandle created(file.valid() ? INVALID_HANDLE_VALUE
                                  : CreateFileA(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const HANDLE target = file.valid() ? file.get() : created.get();
  if (target == INVALID_HANDLE_VALUE)
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorText(GetLastError()));
  const std::string bytes = LogEntryBytes(state, LocalDateTimeText(), reportText, AnsiToUtf8);
  DWORD written = 0;
  if (!WriteFile(target, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
    throw EFCreateError("Cannot write file \"" + fileName + "\". " + SystemErrorText(GetLastError()));
}

}  // namespace qv
