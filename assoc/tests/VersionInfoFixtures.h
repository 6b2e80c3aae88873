// Where the description tests find the programs made from fixtures/, and a builder of
// version resource bytes for cases that need exact control over every length.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::test {

// The folder of fixture programs beside the test executable, ending in the separator.
inline std::string VersionFixtureDir() {
#ifdef _WIN32
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir(self);
  return dir.substr(0, dir.find_last_of('\\') + 1) + "verinfo_fixtures\\";
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/verinfo_fixtures/";
#endif
}

inline std::string VersionFixture(const std::string& name) { return VersionFixtureDir() + name; }

inline std::vector<uint8_t> ReadFixtureBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A block of a version resource. Encode() lays it out as the Windows layout does: header,
// key with NUL, padding, value, then each child on a 32-bit boundary; wLength counts up to
// the end of the last child (or value) unless `length` overrides it.
struct VersionBlock {
  explicit VersionBlock(std::u16string key_ = {}, std::vector<VersionBlock> children_ = {})
      : key(std::move(key_)), children(std::move(children_)) {}

  std::u16string key;
  std::vector<uint8_t> value;
  uint16_t valueLength = 0;
  std::vector<VersionBlock> children;
  std::optional<uint16_t> length;

  std::vector<uint8_t> Encode() const {
    std::vector<uint8_t> out(6, 0);
    for (char16_t c : key) Put16(out, c);
    Put16(out, 0);
    Pad(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const VersionBlock& child : children) {
      Pad(out);
      const std::vector<uint8_t> bytes = child.Encode();
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const uint16_t total = length.value_or(static_cast<uint16_t>(out.size()));
    out[0] = static_cast<uint8_t>(total), out[1] = static_cast<uint8_t>(total >> 8);
    out[2] = static_cast<uint8_t>(valueLength), out[3] = static_cast<uint8_t>(valueLength >> 8);
    out[4] = 1;
    return out;
  }

  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Pad(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
  }
};

inline VersionBlock StringEntry(std::u16string key, std::u16string text) {
  VersionBlock block(std::move(key));
  for (char16_t c : text) VersionBlock::Put16(block.value, c);
  VersionBlock::Put16(block.value, 0);
  block.valueLength = static_cast<uint16_t>(text.size() + 1);
  return block;
}

inline VersionBlock StringTable(std::u16string key, std::vector<VersionBlock> entries) {
  return VersionBlock(std::move(key), std::move(entries));
}

inline VersionBlock StringFileInfo(std::vector<VersionBlock> tables) {
  return VersionBlock(u"StringFileInfo", std::move(tables));
}

inline VersionBlock VarFileInfo(std::vector<uint32_t> translations) {
  VersionBlock var(u"Translation");
  for (uint32_t word : translations) {
    VersionBlock::Put16(var.value, static_cast<uint16_t>(word));
    VersionBlock::Put16(var.value, static_cast<uint16_t>(word >> 16));
  }
  var.valueLength = static_cast<uint16_t>(var.value.size());
  return VersionBlock(u"VarFileInfo", {var});
}

// The root, with 52 bytes of fixed file information that start with `signature` unless it is 0.
inline VersionBlock VersionRoot(std::vector<VersionBlock> children, uint32_t signature = 0xFEEF04BD) {
  VersionBlock root(u"VS_VERSION_INFO", std::move(children));
  if (signature != 0) {
    root.value.assign(52, 0);
    for (int i = 0; i < 4; ++i) root.value[i] = static_cast<uint8_t>(signature >> (8 * i));
    root.valueLength = 52;
  }
  return root;
}

}  // namespace qv::test
