// The URL handed to libcurl for a request target. Pure function; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "transfer/uRequestTarget.h"

// The URL, or a WinInet number (12005 empty host or one with a control
// character, 12007 a host that is not a valid name) when it cannot be built.
struct TCurlUrl {
  std::string Url;
  std::int32_t ErrorCode = 0;
};
TCurlUrl BuildCurlUrl(const TRequestTarget& Target);
