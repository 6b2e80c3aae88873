// The current local date and time as text: the user's short date, a blank, the long time.
#pragma once
#include <string>

namespace qv {

std::string LocalDateTimeText();

}  // namespace qv
