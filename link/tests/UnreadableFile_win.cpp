#include <windows.h>

#include "link/tests/UnreadableFile.h"

namespace qv::test {

UnreadableFile::UnreadableFile(const std::string& path) : path_(path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  made_ = file != INVALID_HANDLE_VALUE;
  handle_ = made_ ? file : nullptr;
}

UnreadableFile::~UnreadableFile() {
  if (handle_ != nullptr) CloseHandle(handle_);
  DeleteFileA(path_.c_str());
}

}  // namespace qv::test
