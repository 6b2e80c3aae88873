// Bytes in as a version resource: the walk and a lookup must end in a result or an error of
// the reader, never in a read outside the bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "assoc/uVersionInfo.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past the end is seen by ASan.
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    qv::TVersionInfo info(std::span<const uint8_t>(bytes.data(), bytes.size()));
    info.GetInfo();
    std::string value;
    try {
      info.GetKeyValue("FileDescription", value);
    } catch (const qv::Exception&) {
    }
    for (const auto& entry : info.GetStrings()) (void)entry.second.Value.size();
  } catch (const qv::Exception&) {
  }
  return 0;
}
