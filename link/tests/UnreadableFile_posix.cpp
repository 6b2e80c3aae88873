#include <sys/stat.h>
#include <unistd.h>

#include "link/tests/UnreadableFile.h"

namespace qv::test {

UnreadableFile::UnreadableFile(const std::string& path) : path_(path) { made_ = mkfifo(path.c_str(), 0600) == 0; }

UnreadableFile::~UnreadableFile() { unlink(path_.c_str()); }

}  // namespace qv::test
