// Sizes and counts as the system writes them for the user: in the user's locale, sizes as
// Explorer shows file sizes.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// "532 bytes", "4.37 GB": the system's own formatting (StrFormatByteSizeW of shlwapi,
// loaded on first use), in the user's locale and language.
std::string FormatByteSize(uint64_t bytes);
// The count with the user's locale's digit grouping: "12,345".
std::string FormatCount(uint64_t count);

}  // namespace qv
