#include <windows.h>

#include <algorithm>

#include "platform/FileBytes.h"
#include "platform/Handle_win.h"

namespace qv {

FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  // The program's code page is UTF-8: the path goes to the system as it is.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_DIRECTORY:  // a regular file where a folder should be
      case ERROR_INVALID_NAME:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_PATHNAME:
        return {FileReadStatus::Missing, {}};
      default:
        return {FileReadStatus::Unreadable, {}};
    }
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {FileReadStatus::Missing, {}};
  // Others may go on writing or removing it: this is a look, not a lock.
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return {FileReadStatus::Unreadable, {}};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) return {FileReadStatus::Unreadable, {}};
  if (static_cast<uint64_t>(size.QuadPart) > maxBytes) return {FileReadStatus::TooLarge, {}};
  FileBytes result{FileReadStatus::Ok, std::string(static_cast<size_t>(size.QuadPart), '\0')};
  size_t done = 0;
  while (done < result.bytes.size()) {
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(result.bytes.size() - done, 1u << 30));
    if (!ReadFile(file.Get(), result.bytes.data() + done, wanted, &read, nullptr)) return {FileReadStatus::Unreadable, {}};
    if (read == 0) break;  // cut short while we read: what is there counts
    done += read;
  }
  result.bytes.resize(done);
  return result;
}

}  // namespace qv
