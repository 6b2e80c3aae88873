/*
 * Finds a resource by walking the headers and resource tree of a PE file held in memory.
 * ReadLayout turns the headers into a section list and the tree's address, AtAddress maps image
 * addresses to file bytes, and FindEntry steps through the tree's levels. Data that is too short
 * or does not fit raises NotThere, which the two public functions catch and turn into false or an
 * empty span.
 */
#include "assoc/PeResource.h"

#include <algorithm>
#include <optional>

namespace qv {
namespace {

constexpr uint32_t kHighBit = 0x80000000u;

// Thrown inside this file when the bytes do not hold what is looked for.
struct NotThere {};

class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  void Need(size_t at, size_t count) const {
    // Subtracting instead of adding at and count cannot overflow: with 10 bytes, at 8 and count 4,
    // only 2 bytes are left and it throws.
    if (at > bytes_.size() || bytes_.size() - at < count) throw NotThere{};
  }
  uint16_t U16(size_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
  std::span<const uint8_t> Span() const { return bytes_; }

 private:
  std::span<const uint8_t> bytes_;
};

struct Section {
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t rawOffset;
};

struct Layout {
  std::vector<Section> sections;
  uint32_t resourceRva = 0;
};

Layout ReadLayout(const Bytes& file) {
  if (file.U16(0) != 0x5A4D) throw NotThere{};  // "MZ"
  const size_t pe = file.U32(0x3C);
  if (file.U32(pe) != 0x00004550) throw NotThere{};  // "PE\0\0"
  const uint16_t sectionCount = file.U16(pe + 6);
  const uint16_t optionalSize = file.U16(pe + 20);
  const size_t optional = pe + 24;
  file.Need(optional, optionalSize);
  size_t directories = 0;
  switch (file.U16(optional)) {
    case 0x10B: directories = 96; break;   // PE32
    case 0x20B: directories = 112; break;  // PE32+
    default: throw NotThere{};
  }
  Layout layout;
  // The resource table is the third directory entry of 8 bytes, at offset 112 in PE32 and 128 in
  // PE32+. An image without it still passes, with address 0.
  const size_t resourceEntry = directories + 2 * 8;
  if (optionalSize >= resourceEntry + 8 && file.U32(optional + directories - 4) > 2)
    layout.resourceRva = file.U32(optional + resourceEntry);
  const size_t table = optional + optionalSize;
  file.Need(table, size_t{sectionCount} * 40);
  for (size_t i = 0; i < sectionCount; ++i) {
    const size_t at = table + i * 40;
    layout.sections.push_back({file.U32(at + 12), file.U32(at + 16), file.U32(at + 20)});
  }
  return layout;
}

// The file's bytes from an address of the loaded image to the end of its section's data.
std::span<const uint8_t> AtAddress(const Bytes& file, const Layout& layout, uint32_t rva) {
  for (const Section& section : layout.sections) {
    // A section at 0x2000 with raw offset 0x600 maps 0x2010 to 0x610. rawSize is the limit, since
    // addresses past it have no bytes in the file.
    if (rva < section.virtualAddress || rva - section.virtualAddress >= section.rawSize) continue;
    const size_t offset = size_t{section.rawOffset} + (rva - section.virtualAddress);
    const size_t sectionEnd = size_t{section.rawOffset} + section.rawSize;
    if (offset >= file.size()) throw NotThere{};
    return file.Span().subspan(offset, std::min(sectionEnd, file.size()) - offset);
  }
  throw NotThere{};
}

// OffsetToData of the directory entry with this id, or of the first entry when id is empty.
uint32_t FindEntry(const Bytes& tree, size_t directory, std::optional<uint16_t> id) {
  const size_t count = size_t{tree.U16(directory + 12)} + tree.U16(directory + 14);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = directory + 16 + i * 8;
    // An entry with a text name has its high bit set, so it cannot equal a 16-bit id.
    if (!id || tree.U32(entry) == *id) return tree.U32(entry + 4);
  }
  throw NotThere{};
}

size_t Subdirectory(uint32_t offsetToData) {
  if ((offsetToData & kHighBit) == 0) throw NotThere{};
  return offsetToData & ~kHighBit;
}

}  // namespace

bool IsPeImage(std::span<const uint8_t> file) {
  try {
    ReadLayout(Bytes(file));
    return true;
  } catch (const NotThere&) {
    return false;
  }
}

std::span<const uint8_t> FindPeResource(std::span<const uint8_t> file, uint16_t type, uint16_t name) {
  try {
    const Bytes bytes(file);
    const Layout layout = ReadLayout(bytes);
    if (layout.resourceRva == 0) return {};
    // Offsets in the tree count from its root, so it gets its own Bytes; the data address below is
    // an image address and goes through AtAddress again.
    const Bytes tree(AtAddress(bytes, layout, layout.resourceRva));
    const size_t types = 0;
    const size_t names = Subdirectory(FindEntry(tree, types, type));
    const size_t languages = Subdirectory(FindEntry(tree, names, name));
    const uint32_t dataEntry = FindEntry(tree, languages, std::nullopt);
    if (dataEntry & kHighBit) return {};
    const uint32_t dataRva = tree.U32(dataEntry);
    const uint32_t size = tree.U32(dataEntry + 4);
    const std::span<const uint8_t> data = AtAddress(bytes, layout, dataRva);
    if (size > data.size()) return {};
    // The span points into the caller's bytes and is valid only while they are; a resource of size
    // zero looks like a missing one.
    return data.first(size);
  } catch (const NotThere&) {
    return {};
  }
}

}  // namespace qv
