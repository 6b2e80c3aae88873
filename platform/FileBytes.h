// A whole file read into one buffer, up to a size limit, with why it could not be.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

enum class FileReadStatus {
  Ok,
  Missing,     // nothing there, a folder, or a path through a regular file
  TooLarge,    // larger than the limit given
  Unreadable,  // there, but it cannot be opened or read
};

struct FileBytes {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;  // with Ok: the whole file
};

// Reads the file at a path (UTF-8) when it holds at most maxBytes bytes.
FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes);

}  // namespace qv
