// One request's steps over a transport run: the cancel checks, the credentials
// loop on 401/407, the status test and the 16384-byte read loop into a stream
// (progress per chunk) or into memory. Runs on the calling thread and blocks
// it; the run's handles are closed when it ends, however it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Stream.h"
#include "transfer/IHttpTransport.h"

// Sizes as the 32-bit progress call-back carries them (ScaleProgress).
using TRunProgress = std::function<void(std::int32_t ATotalSize, std::int32_t ABytesReaded)>;

struct TRunCounters {
  std::int64_t TotalSize = 0;  // the announced length, -1 when there is none
  std::int64_t BytesReaded = 0;
  // The run failed because nobody gave a login for a 401 or 407 (the user
  // stopped the prompt, or there is none): asking again is for a new download.
  bool LoginDeclined = false;
};

struct TRunRequest {
  std::string Url;
  std::string Body;  // empty: none
  bool IsPost = false;
  TTransportTimeouts Timeouts;
};

// Stream mode when AStream is given: every chunk is written to it as it
// arrives and AOutData stays empty; otherwise the body ends up in AOutData.
// Failures raise: EWinInetException from the transport, with code 0 for a
// status other than 200 (its status text) or a cancel (ACancelled seen set at
// a check), or the stream's own exception. AOutData is empty after a failure.
void PerformRun(IHttpRun& ARun, const TRunRequest& ARequest, const std::atomic<bool>& ACancelled, TStream* AStream,
                const TRunProgress& AProgress, TRunCounters& ACounters, std::string& AOutData);
