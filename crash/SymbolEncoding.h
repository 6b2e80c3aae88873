// Byte encoding shared by the packed debug data's writer and reader.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::symbols {

// PackSymbols writes these eight bytes first, and SymbolTable::Parse decodes only data that begins
// with the same eight.
inline constexpr char kMagic[8] = {'Q', 'V', 'S', 'Y', 'M', '1', 0, 0};

// Seven bits go in each byte, lowest first, and a set top bit means more follow: 300 becomes AC
// 02.
inline void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

// The sign moves to the lowest bit, so small negative steps stay short too: 0, -1, 1, -2 become 0,
// 1, 2, 3.
inline void PutSigned(std::vector<uint8_t>& out, int64_t value) {
  PutVarint(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

// Reads with bounds checks; a read past the end raises std::out_of_range.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Varint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t byte = Byte();
      value |= uint64_t(byte & 0x7F) << shift;
      if (!(byte & 0x80)) return value;
    }
    // Reached when the tenth byte still announces another one.
    throw std::out_of_range("varint too long");
  }
  int64_t Signed() {
    const uint64_t raw = Varint();
    return static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
  }
  uint32_t Count(size_t minBytesEach) {  // a count that the remaining bytes can hold
    const uint64_t count = Varint();
    if (count * minBytesEach > bytes_.size() - position_) throw std::out_of_range("count too large");
    return static_cast<uint32_t>(count);
  }
  std::string Text() {
    // Count(1) has checked that the text lies within the remaining bytes, so the copy below needs
    // no check.
    const uint64_t length = Count(1);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return text;
  }
  uint8_t Byte() {
    if (position_ >= bytes_.size()) throw std::out_of_range("packed data ends early");
    return bytes_[position_++];
  }

 private:
  // A view only: the packed bytes must outlive the reader.
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace qv::symbols
