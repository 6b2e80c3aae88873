#include "crash/DateTimeText_win.h"

#include <windows.h>

namespace qv {

std::string LocalDateTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char date[128] = "", time[128] = "";
  // In the program's code page (UTF-8), not the locale's: a time marker may be in any script.
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE | LOCALE_USE_CP_ACP, &now, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_USE_CP_ACP, &now, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

}  // namespace qv
