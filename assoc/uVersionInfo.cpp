// The walk over a version resource's bytes. Every read is checked against the end of the
// resource and of the block that holds it, so a damaged resource fails the walk instead of
// reading past its bytes.
#include "assoc/uVersionInfo.h"

#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;

[[noreturn]] void Invalid() { throw Exception("Invalid version resource"); }

constexpr size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// One block of the tree: [start, end) holds header, value and children; content is where
// the value (or, without one, the children) begins.
struct Block {
  size_t content = 0;
  size_t end = 0;
  uint16_t valueLength = 0;
  std::string key;
};

// A group of a string table's key read as a hexadecimal number.
int32_t HexGroup(const std::string& key, size_t first) {
  return StrToInt("$" + (first < key.size() ? key.substr(first, 4) : std::string()));
}

}  // namespace

class TVersionInfo::Walker {
 public:
  Walker(std::span<const uint8_t> data, TVersionInfo& info) : data_(data), info_(info) {}

  void Run() {
    const Block root = ReadBlock(0, data_.size());
    size_t position = root.content;
    if (root.valueLength != 0) {
      info_.FixedInfo = root.content;
      if (root.end - root.content < 4 || Word32(root.content) != kFixedInfoSignature) Invalid();
      if (root.valueLength > root.end - root.content) Invalid();
      position = Align4(root.content + root.valueLength);
    } else {
      info_.FixedInfo.reset();
    }
    while (position < root.end) {
      const Block child = ReadBlock(position, root.end);
      if (child.key == "StringFileInfo")
        ReadStringTables(child.content, child.end);
      else if (child.key == "VarFileInfo")
        ReadVarBlocks(child.content, child.end);
      else
        return;
      position = Align4(child.end);
    }
  }

 private:
  uint16_t Word16(size_t at) const { return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t Word32(size_t at) const { return Word16(at) | static_cast<uint32_t>(Word16(at + 2)) << 16; }

  // The UTF-16 text from `at` up to its NUL, which must lie before `end`; `at` ends past the NUL.
  std::string ReadText(size_t& at, size_t end) const {
    std::u16string text;
    for (;;) {
      if (at > end || end - at < 2) Invalid();
      const char16_t c = Word16(at);
      at += 2;
      if (c == 0) return WideToAnsi(text);
      text.push_back(c);
    }
  }

  // Reads the header of the block at `start`, which must lie wholly before `limit`.
  Block ReadBlock(size_t start, size_t limit) const {
    if (start > limit || limit - start < 6) Invalid();
    const uint16_t length = Word16(start);
    if (length > limit - start) Invalid();
    Block block;
    block.end = start + length;
    block.valueLength = Word16(start + 2);
    size_t at = start + 6;
    block.key = ReadText(at, block.end);
    // A block whose length ends within the header's padding has no content.
    block.content = std::min(Align4(at), block.end);
    return block;
  }

  void ReadStringTables(size_t position, size_t end) {
    while (position < end) {
      const Block table = ReadBlock(position, end);
      const int32_t language = HexGroup(table.key, 0);
      const int32_t codePage = HexGroup(table.key, 4);
      info_.Strings.clear();
      for (size_t at = table.content; at < table.end;) {
        const Block entry = ReadBlock(at, table.end);
        size_t valueAt = entry.content;
        std::string value = entry.valueLength == 0 ? std::string() : ReadText(valueAt, entry.end);
        info_.Strings.emplace_back(entry.key, TVersionStringValue{std::move(value), language, codePage});
        at = Align4(entry.end);
      }
      position = Align4(table.end);
    }
  }

  void ReadVarBlocks(size_t position, size_t end) {
    while (position < end) {
      const Block var = ReadBlock(position, end);
      info_.Translations.clear();
      for (size_t at = var.content; at < var.end; at += 4) {
        if (var.end - at < 4) Invalid();
        info_.Translations.push_back(Word32(at));
      }
      position = Align4(var.end);
    }
  }

  std::span<const uint8_t> data_;
  TVersionInfo& info_;
};

TVersionInfo::TVersionInfo(std::span<const uint8_t> resource) : Data(resource) {
  if (Data.empty()) throw Exception("Unable to load version info resource");
}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::Walk() { Walker(Data, *this).Run(); }

bool TVersionInfo::GetInfo() {
  if (!walkResult_) {
    try {
      Walk();
      walkResult_ = true;
    } catch (const std::exception&) {
      walkResult_ = false;  // what the lists hold so far stays there
    }
  }
  return *walkResult_;
}

void TVersionInfo::GetKeyValue(std::string_view key, std::string& value) {
  if (GetInfo()) {
    for (const auto& [name, entry] : Strings) {
      if (SameKey(name, key)) {
        value = entry.Value;
        return;
      }
    }
  }
  throw Exception("Key not found");
}

}  // namespace qv
