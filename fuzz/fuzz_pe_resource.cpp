// Bytes in as a PE file: finding its version resource must end in the resource's bytes or in
// none, never in a read outside the file; what is found is then walked.
#include <cstdint>
#include <string>
#include <vector>

#include "assoc/PeResource.h"
#include "assoc/uVersionInfo.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  qv::IsPeImage(file);
  const std::span<const uint8_t> resource = qv::FindPeResource(file, 16, 1);
  if (resource.empty()) return 0;
  if (resource.data() < file.data() || resource.data() + resource.size() > file.data() + file.size()) __builtin_trap();
  try {
    qv::TVersionInfo info(resource);
    std::string value;
    info.GetKeyValue("FileDescription", value);
  } catch (const qv::Exception&) {
  }
  return 0;
}
