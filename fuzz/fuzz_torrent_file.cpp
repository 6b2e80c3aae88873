// Any bytes as a torrent file: the reader must end normally, without deep recursion, and
// what it gives must keep its promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/TorrentFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qv::TorrentSummary summary = qv::ReadTorrentBytes(bytes);
  if (summary.status != qv::TorrentStatus::Ok) {
    Require(summary.status == qv::TorrentStatus::Malformed && summary.name.empty());
    return 0;
  }
  // A name is never empty, always valid UTF-8, and holds no control character.
  Require(!summary.name.empty() && qv::IsValidUtf8(summary.name));
  for (const char c : summary.name) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  Require(summary.playableCount <= summary.fileCount);
  Require(summary.totalLength <= static_cast<uint64_t>(INT64_MAX));
  // Reading does not depend on what follows the top-level value.
  std::string extended(bytes);
  extended += "i1e";
  const qv::TorrentSummary again = qv::ReadTorrentBytes(extended);
  Require(again.status == summary.status && again.name == summary.name && again.fileCount == summary.fileCount);
  // Cleaning a clean name changes nothing.
  Require(qv::CleanUtf8(summary.name) == summary.name);
  return 0;
}
