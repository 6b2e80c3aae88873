// Portable reading of a resource out of the bytes of a PE file (an .exe or .dll), so that
// the version resource of a Windows program can be read where the Windows loader is not at
// hand. Every offset and length taken from the file is checked against the file's size.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qv {

// True when the bytes begin with the DOS and PE headers of an image whose optional header
// and section table lie within the file.
bool IsPeImage(std::span<const uint8_t> file);

// The bytes of the resource with this numeric type and number in the first language that
// the resource directory lists. Empty when there is none or the directory is damaged.
std::span<const uint8_t> FindPeResource(std::span<const uint8_t> file, uint16_t type, uint16_t name);

// A PE file read into memory: the native stand-in for a module handle.
class PeImage {
 public:
  explicit PeImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  PeImage(const PeImage&) = delete;
  PeImage& operator=(const PeImage&) = delete;
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace qv
