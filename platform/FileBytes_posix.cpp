#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileBytes.h"
#include "platform/UniqueResource.h"

namespace qv {
namespace {

struct FileDescriptorTraits {
  static int Empty() noexcept { return -1; }
  static bool IsEmpty(int fd) noexcept { return fd < 0; }
  static void Release(int fd) noexcept { close(fd); }
};
using FileDescriptor = UniqueResource<int, FileDescriptorTraits>;

}  // namespace

FileBytes ReadWholeFile(const std::string& path, uint64_t maxBytes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return {errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? FileReadStatus::Missing
                                                                          : FileReadStatus::Unreadable,
            {}};
  if (S_ISDIR(info.st_mode)) return {FileReadStatus::Missing, {}};
  // Never waits: a pipe or device named like a file is no torrent.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {FileReadStatus::Unreadable, {}};
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return {FileReadStatus::TooLarge, {}};
  FileBytes result{FileReadStatus::Ok, std::string(static_cast<size_t>(info.st_size), '\0')};
  size_t done = 0;
  while (done < result.bytes.size()) {
    const ssize_t read = ::read(file.Get(), result.bytes.data() + done, result.bytes.size() - done);
    if (read < 0) {
      if (errno == EINTR) continue;
      return {FileReadStatus::Unreadable, {}};
    }
    if (read == 0) break;  // cut short while we read: what is there counts
    done += static_cast<size_t>(read);
  }
  result.bytes.resize(done);
  return result;
}

}  // namespace qv
