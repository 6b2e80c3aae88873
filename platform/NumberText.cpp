#include "platform/NumberText.h"

namespace qv {

unsigned NumberGrouping(std::string_view localeGrouping) {
  // Single digits separated by ";"; a last 0 repeats the group before it, which NUMBERFMT
  // writes by leaving the 0 out, while a grouping that ends in another digit ends in a 0.
  constexpr unsigned kThrees = 3;
  unsigned grouping = 0;
  int groups = 0;
  bool repeats = false;
  for (size_t at = 0; at < localeGrouping.size(); at += 2) {
    const char digit = localeGrouping[at];
    if (digit < '0' || digit > '9' || (at + 1 < localeGrouping.size() && localeGrouping[at + 1] != ';')) return kThrees;
    if (++groups > 8) return kThrees;  // more than a UINT holds
    const bool last = at + 2 >= localeGrouping.size();
    if (last && digit == '0' && groups > 1) {
      repeats = true;
      break;
    }
    grouping = grouping * 10 + static_cast<unsigned>(digit - '0');
  }
  if (groups == 0 || localeGrouping.back() == ';') return kThrees;
  return repeats || grouping == 0 ? grouping : grouping * 10;
}

}  // namespace qv
