// Any bytes as the source of ParseTorrentName: the parse must end normally, and what it
// gives must keep the few promises the chooser window relies on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/TorrentParser.h"
#include "platform/RtlText.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  std::string cleanName, title, tags, year, site;
  qv::ParseTorrentName(source, cleanName, title, tags, year, site);

  // Decoding ends at the first NUL, and every result is cut from the decoded text.
  for (const std::string* text : {&cleanName, &title, &tags, &year, &site})
    Require(text->find('\0') == std::string::npos && text->size() <= size);
  // A year is four bytes that read as 1918 to 2029.
  if (!year.empty()) {
    const int32_t number = qv::StrToIntDef(year, 0);
    Require(year.size() == 4 && number > 1917 && number < 2030);
  }
  // The title is trimmed before its last-word year goes, which may leave a blank at its end
  // but never at its start.
  Require(title.empty() || static_cast<unsigned char>(title.front()) > 32);
  Require(tags == qv::AsciiUpper(tags));
  // Nothing grows by more than the "-" to " - " widening of the tags.
  Require(title.size() <= cleanName.size());
  return 0;
}
