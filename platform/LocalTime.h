// The wall clock as the user's machine reads it: the instant and the local
// zone's offset from UTC at that instant. Implemented once per edition.
#pragma once

#include <cstdint>

struct TLocalTime {
  std::int64_t UtcMilliseconds = 0;  // since 1970-01-01 00:00:00 UTC
  std::int32_t OffsetSeconds = 0;    // local minus UTC, daylight saving included
};

TLocalTime CurrentLocalTime();
