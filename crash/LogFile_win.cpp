/*
 * Appends a report to a log file through a single open handle, from opening to writing.
 * SaveToLogFile first gets the handle and learns whether the file is new, then turns that and the
 * size into a LogFileState. LogEntryBytes builds the whole entry from it, calling back AnsiToUtf8
 * for each line, and one WriteFile call stores the result.
 */
#include "crash/LogFile_win.h"

#include <windows.h>

#include "crash/DateTimeText_win.h"
#include "crash/LogFile.h"
#include "platform/AnsiText_win.h"
#include "platform/Handle_win.h"
#include "platform/SystemError_win.h"

namespace qv {
namespace {

std::string AnsiToUtf8(std::string_view text) {
  const std::wstring wide = AnsiToWide(text);
  // A length of zero makes WideCharToMultiByte fail, so empty lines return here.
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  // The first call only measures. With an explicit length no terminator is counted, so none ends
  // up in the string.
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Opens the file for appending, creating it when missing, in one step: two instances
// saving at once never both create it. While another one writes (it lets others read
// only), waits for it a while.
UniqueHandle OpenForAppending(const std::string& fileName, bool& created) {
  for (int attempt = 0;; ++attempt) {
    UniqueHandle file(CreateFileA(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // Read at once, before another call can change it: with OPEN_ALWAYS even a successful open
    // sets ERROR_ALREADY_EXISTS when the file was there.
    const DWORD error = GetLastError();
    if (file) {
      created = error != ERROR_ALREADY_EXISTS;
      return file;
    }
    // Only a sharing violation is worth retrying. Attempts 0 to 99 each sleep 30 ms, about 3
    // seconds in all, and attempt 100 gives up.
    if (error != ERROR_SHARING_VIOLATION || attempt == 100) {
      // The caller builds its message from GetLastError.
      SetLastError(error);
      return file;
    }
    Sleep(30);
  }
}

}  // namespace

void SaveToLogFile(const std::string& fileName, std::string_view reportText) {
  bool created = false;
  UniqueHandle file = OpenForAppending(fileName, created);
  if (!file) throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(GetLastError()));
  LogFileState state = LogFileState::Created;
  if (!created) {
    LARGE_INTEGER size{};
    GetFileSizeEx(file.Get(), &size);
    state = size.QuadPart > 0 ? LogFileState::ExistingWithText : LogFileState::ExistingEmpty;
  }
  // A newly opened handle starts at offset 0, where writing would overwrite old entries. Other
  // processes cannot open the file for writing meanwhile, so the end stays put.
  SetFilePointer(file.Get(), 0, nullptr, FILE_END);
  const std::string bytes = LogEntryBytes(state, LocalDateTimeText(), reportText, AnsiToUtf8);
  DWORD written = 0;
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
    throw EFCreateError("Cannot write file \"" + fileName + "\". " + SysErrorMessage(GetLastError()));
}

}  // namespace qv
