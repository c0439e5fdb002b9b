// One blocking HTTP(S) request with the wizard's request profile: the request's
// steps (PerformRun) over the installed transport (HttpTransport). Text is
// UTF-8, bodies are bytes in std::string.
// Get/Post never raise for a failed transfer: they record ErrorMessage and a tag.
// Cancel and InternetCloseHandles may be called from another thread while a run
// blocks, and end it as soon as the transport can (within milliseconds in every
// phase on both transports); everything else belongs to the thread that runs
// the request. A status other than 200 fails as soon as it is known, without
// reading the body behind it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Stream.h"
#include "platform/TObject.h"
#include "transfer/IHttpTransport.h"
#include "transfer/uWinInetUtils.h"

using TOnProgressEvent = std::function<void(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed)>;

class THttpRequest : public TObject {
 public:
  THttpRequest();
  ~THttpRequest() override;
  THttpRequest(const THttpRequest&) = delete;
  THttpRequest& operator=(const THttpRequest&) = delete;

  THttpRequestResult Get(const std::string& Url, const std::string& InData, std::string& OutData);
  THttpRequestResult Post(const std::string& Url, const std::string& InData, std::string& OutData);
  void Cancel();
  void InternetCloseHandles();

  // Raises on failure (EWinInetException or the stream's own exception).
  void PerformRequest(const std::string& Url, const std::string& Body, bool IsPost, std::string& OutData);

  TStream* FileStream() const { return FFileStream; }
  void SetFileStream(TStream* stream) { FFileStream = stream; }
  const TOnProgressEvent& ProgressProc() const { return FProgressProc; }
  void SetProgressProc(TOnProgressEvent proc) { FProgressProc = std::move(proc); }

  // A flag owned by the caller: raised before a run starts, the run ends as
  // InternetCloseHandles would end it; during a run the caller's
  // InternetCloseHandles ends it. May be null.
  void SetAbortFlag(const std::atomic<bool>* flag) { FAbortFlag = flag; }
  // Connect time-out (the name look-up has one of the same length) and the
  // time without a single received byte after which a connected transfer
  // fails with 12002 (the transport's receive time-out); 40 s each unless a
  // test shortens them.
  void SetTimeouts(int connectMilliseconds, int stallMilliseconds) {
    FConnectTimeoutMs = connectMilliseconds;
    FStallTimeoutMs = stallMilliseconds;
  }
  int ConnectTimeoutMs() const { return FConnectTimeoutMs; }
  int StallTimeoutMs() const { return FStallTimeoutMs; }

  const std::string& ErrorMessage() const { return FErrorMessage; }
  // The last run failed at a 401 or 407 that nobody logged in to.
  bool LoginDeclined() const { return FLoginDeclined; }
  const std::string& ExceptionStr() const { return FExceptionStr; }
  bool WasError() const { return FWasError; }

  // Counted in 64 bits; the progress call-back gets them through
  // ScaleProgress (uTransferRules.h), which keeps sizes past 2 GiB meaningful.
  std::int64_t FTotalSize = 0;
  std::int64_t FBytesReaded = 0;

 private:
  THttpRequestResult Recorded(const std::string& Url, const std::string& Body, bool IsPost, std::string& OutData);

  std::mutex FRunLock;
  IHttpRun* FRun = nullptr;  // registered only while a run is under way
  const std::atomic<bool>* FAbortFlag = nullptr;
  int FConnectTimeoutMs = 40000;
  int FStallTimeoutMs = 40000;
  TStream* FFileStream = nullptr;
  std::atomic<bool> FCancelled{false};
  TOnProgressEvent FProgressProc;
  std::string FErrorMessage;
  std::string FExceptionStr;
  bool FWasError = false;
  bool FLoginDeclined = false;
};

// URL fetched as text (GET); empty after any failure. Blocks the calling thread.
std::string GetUrlText(const std::string& Url, const std::string& Data = {});
// URL fetched into a stream (GET, no body); failures raised.
void DownloadToStream(const std::string& Url, TStream* Stream, TOnProgressEvent Progress = {});
