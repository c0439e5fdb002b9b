// Small rules of the request and the download worker, as pure functions of
// plain values: which responses end at their headers, how sizes past 2 GiB
// reach the 32-bit progress call-back, the pause between attempts, what counts
// as progress, where a package's signature lies. Any thread.
#pragma once

#include <cstdint>
#include <string>

// Whether a response whose headers have just ended is refused without reading
// its body: every final status but 200. Interim (1xx) answers, redirects the
// transfer follows (3xx with a Location) and a 401/407 for which credentials
// are already held (the transfer may answer the challenge itself) are not final.
bool EndsAtHeaders(int status, bool hasLocation, bool credentialsHeld);

// The progress call-back carries 32-bit signed sizes. Counting is 64-bit;
// when the announced size exceeds INT32_MAX both values are given in units of
// 2^k bytes, k the least shift that brings the announced size within 31 bits,
// so the ratio and the final Readed == TotalSize hold. Without an announced
// size (-1) Readed stops at INT32_MAX.
struct TProgressValues {
  std::int32_t Total;
  std::int32_t Readed;
};
TProgressValues ScaleProgress(std::int64_t total, std::int64_t readed);

// Pause before the next attempt after consecutive failures without progress:
// First, doubled after each, never above Max (milliseconds).
struct TRetryPauses {
  int FirstMs = 500;
  int MaxMs = 4000;
};
int RetryPauseMs(const TRetryPauses& pauses, int failuresWithoutProgress);

// An attempt makes progress only by receiving more of the package than every
// attempt before it; a server that fails at the same point every time never does.
bool IsRealProgress(std::int64_t received, std::int64_t bestBefore);

// The address of a package's detached signature: ".minisig" added to the
// path (the request's: from the first "/" behind the scheme; "/" when there is
// none), before any query or fragment.
std::string SignatureAddress(const std::string& packageUrl);
