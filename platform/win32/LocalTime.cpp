#include "platform/LocalTime.h"

#include <windows.h>

namespace {
// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

std::int64_t Ticks(const FILETIME& AFileTime) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(AFileTime.dwHighDateTime) << 32) |
                                   AFileTime.dwLowDateTime);
}
}  // namespace

TLocalTime CurrentLocalTime() {
  FILETIME utc{};
  GetSystemTimeAsFileTime(&utc);
  TLocalTime result;
  result.UtcMilliseconds = (Ticks(utc) - kUnixEpochTicks) / 10000;
  // The zone's rules for this instant (daylight saving as it stands now),
  // rather than the bias the system applied at boot.
  SYSTEMTIME utcTime{}, localTime{};
  FILETIME local{};
  if (FileTimeToSystemTime(&utc, &utcTime) && SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) &&
      SystemTimeToFileTime(&localTime, &local)) {
    // Both sides carry the same milliseconds, so the difference is whole seconds.
    result.OffsetSeconds = static_cast<std::int32_t>((Ticks(local) - (Ticks(utc) / 10000) * 10000) / 10000000);
  }
  return result;
}
