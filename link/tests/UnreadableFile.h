// A file that exists but cannot be opened for reading, for as long as the object lives: on
// Windows one held open without sharing, elsewhere a pipe (root reads any file).
#pragma once
#include <string>

namespace qv::test {

class UnreadableFile {
 public:
  explicit UnreadableFile(const std::string& path);
  ~UnreadableFile();
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;
  bool Made() const { return made_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  bool made_ = false;
};

}  // namespace qv::test
