#include "crash/DateTimeText_win.h"

#include <windows.h>

namespace qv {

std::string LocalDateTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char date[128] = "", time[128] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

}  // namespace qv
