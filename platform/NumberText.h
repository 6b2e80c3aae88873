// Numbers as the user's locale writes them: the parts that need no system.
#pragma once
#include <string_view>

namespace qv {

// The Grouping field of a NUMBERFMT for a locale's digit grouping (LOCALE_SGROUPING): "3;0"
// (threes all the way) is 3, "3;2;0" (a three, then twos) 32, "3" (one group of three, then
// none) 30, "0;0" (no grouping) 0. Anything that is no grouping gives 3.
unsigned NumberGrouping(std::string_view localeGrouping);

}  // namespace qv
