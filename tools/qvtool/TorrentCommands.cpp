// torrent PATH...: per path, status, name, size, files and playable files between tabs; the
// fields after the status are empty unless it is "ok". magnet-size LINK: the link's exact
// length, or nothing.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "link/TorrentFile.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {
namespace {

const char* StatusWord(qv::TorrentStatus status) {
  switch (status) {
    case qv::TorrentStatus::Ok: return "ok";
    case qv::TorrentStatus::Missing: return "missing";
    case qv::TorrentStatus::TooLarge: return "too-large";
    case qv::TorrentStatus::Unreadable: return "unreadable";
    case qv::TorrentStatus::Malformed: break;
  }
  return "malformed";
}

}  // namespace

int Torrent(const Arguments& args) {
  if (args.empty()) return 2;
  for (const std::string& path : args) {
    const qv::TorrentSummary summary = qv::ReadTorrentFile(path);
    if (summary.status != qv::TorrentStatus::Ok) {
      std::printf("%s\t\t\t\t\n", StatusWord(summary.status));
      continue;
    }
    std::printf("ok\t%s\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n", summary.name.c_str(), summary.totalLength,
                summary.fileCount, summary.playableCount);
  }
  return 0;
}

int MagnetSize(const Arguments& args) {
  if (args.size() != 1) return 2;
  if (const auto length = qv::MagnetExactLength(args[0])) std::printf("%" PRIu64 "\n", *length);
  return 0;
}

}  // namespace qvtool
