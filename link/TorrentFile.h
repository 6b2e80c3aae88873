// What a .torrent file holds, as the chooser shows it: the torrent's own name, its size, how
// many files and how many of them the player opens. Reads v1, v2 and hybrid metainfo; any
// input gives an outcome, never a crash, a deep recursion or a second copy of the file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class TorrentStatus { Ok, Missing, TooLarge, Unreadable, Malformed };

struct TorrentSummary {
  TorrentStatus status = TorrentStatus::Malformed;
  std::string name;            // UTF-8, control characters blanked; with Ok only
  uint64_t totalLength = 0;    // of the files, padding files not counted
  uint64_t fileCount = 0;      // padding files not counted
  uint64_t playableCount = 0;  // files the player opens, by their extension
};

// Files larger than this are not read: no torrent needs more.
inline constexpr uint64_t kMaxTorrentFileBytes = 64ull * 1024 * 1024;
// Containers nested deeper than this (the top level is level 1) make a file malformed.
inline constexpr int kMaxBencodeDepth = 100;

// The summary of metainfo bytes: Ok or Malformed.
TorrentSummary ReadTorrentBytes(std::string_view bytes);
// The summary of the file at a path (UTF-8): Missing, TooLarge, Unreadable, or as
// ReadTorrentBytes.
TorrentSummary ReadTorrentFile(const std::string& path);

// True when the file name's extension (after its last ".", any ASCII letter case) is one of
// a video or audio file the player opens.
bool IsPlayableFileName(std::string_view fileName);

// The exact length a magnet link gives (its first "xl" parameter, a non-negative decimal
// integer); nothing when it gives none or a malformed one.
std::optional<uint64_t> MagnetExactLength(std::string_view link);

// The text as UTF-8 in which each invalid sequence became one U+FFFD per maximal subpart and
// each control character (U+0000 to U+001F, U+007F) a blank.
std::string CleanUtf8(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace qv
