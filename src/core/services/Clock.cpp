/*
 * Gives the machine's local time as a TDateTime, and one shared system clock.
 */
#include "services/Clock.h"

#include <ctime>

namespace tw {

TDateTime TSystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  // tm counts years from 1900 and months from 0, so both are shifted here.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

const TSystemClock& TSystemClock::Instance() {
  static const TSystemClock clock;
  return clock;
}

}  // namespace tw
