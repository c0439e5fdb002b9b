// How a finished transfer's libcurl result reads as a WinInet error number, so
// that failure tags mean the same on every platform. Pure; any thread.
#pragma once

#include <curl/curl.h>

#include <cstdint>

// osErrno is CURLINFO_OS_ERRNO of the transfer (0 when unknown); it tells a
// reset connection from one that was merely cut short.
std::int32_t WinInetCodeForCurl(CURLcode code, long osErrno);
