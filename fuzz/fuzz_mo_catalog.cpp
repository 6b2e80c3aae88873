// The .mo reader on arbitrary bytes: it either reads a catalogue or raises ECatalogueError,
// and never reads outside the bytes it is given.
#include <cstdint>
#include <string_view>

#include "platform/MoCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const qv::MoCatalog catalogue =
        qv::MoCatalog::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    catalogue.Find("Cancel");
    catalogue.Find("Play && Download");
    catalogue.HeaderField("POT-Creation-Date");
    catalogue.HeaderField("Content-Type");
  } catch (const qv::ECatalogueError&) {
  }
  return 0;
}
