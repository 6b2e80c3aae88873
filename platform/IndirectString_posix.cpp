#include "platform/IndirectString.h"

namespace qv {

// No system here keeps the modules such a name points into.
std::string ResolveIndirectString(std::string_view text) {
  if (!text.empty() && text.front() == '@') return {};
  return std::string(text);
}

}  // namespace qv
