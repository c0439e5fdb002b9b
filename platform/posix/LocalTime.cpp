#include "platform/LocalTime.h"

#include <ctime>

TLocalTime CurrentLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  TLocalTime result;
  result.UtcMilliseconds = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // localtime_r reads the zone (TZ or /etc/localtime) for this very second,
  // so a daylight-saving change is taken as it happens.
  tm local{};
  const time_t seconds = now.tv_sec;
  if (localtime_r(&seconds, &local)) result.OffsetSeconds = static_cast<std::int32_t>(local.tm_gmtoff);
  return result;
}
