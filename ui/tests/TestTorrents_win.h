// Torrent files written by the chooser tests: metainfo bencoded by hand (a v1 torrent of the
// files given, pieces left out as no reader here needs them), and other bytes saved under a
// torrent's name; the size Explorer writes for them.
#pragma once
#include <windows.h>
#include <shlwapi.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Process_win.h"

namespace qv::test {

struct TorrentEntry {
  std::vector<std::string> path;  // folders, then the file's name
  uint64_t length;
};

inline std::string BencodedString(const std::string& bytes) { return std::to_string(bytes.size()) + ":" + bytes; }

// A multi-file torrent named `name`, its keys in the order the format sorts them.
inline std::string MultiFileTorrent(const std::string& name, const std::vector<TorrentEntry>& files) {
  std::string list = "l";
  for (const TorrentEntry& file : files) {
    std::string path = "l";
    for (const std::string& part : file.path) path += BencodedString(part);
    list += "d6:lengthi" + std::to_string(file.length) + "e4:path" + path + "ee";
  }
  list += "e";
  return "d8:announce" + BencodedString("http://tracker.example/announce") + "4:infod5:files" + list + "4:name" +
         BencodedString(name) + "12:piece lengthi4194304e6:pieces20:01234567890123456789ee";
}

// Writes the bytes as the file at a path (UTF-8); false when it cannot.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
  CloseHandle(file);
  return done;
}

// The size as the system writes it for the user (shlwapi's own formatting), asked here.
inline std::string SystemByteSize(uint64_t bytes) {
  using Format = decltype(StrFormatByteSizeW);
  const HMODULE shlwapi = LoadLibraryW(L"shlwapi.dll");
  auto* format = reinterpret_cast<Format*>(reinterpret_cast<void*>(GetProcAddress(shlwapi, "StrFormatByteSizeW")));
  wchar_t text[64] = {};
  if (format != nullptr) format(static_cast<LONGLONG>(bytes), text, 64);
  return Utf8(text);
}

// A web page a browser saved in place of the torrent (a tracker's login page).
inline const char* const kLoginPage =
    "<!DOCTYPE html>\n<html><head><title>Log in</title></head>\n<body><form method=\"post\">"
    "<input name=\"login\"><input name=\"password\" type=\"password\"></form></body></html>\n";

}  // namespace qv::test
