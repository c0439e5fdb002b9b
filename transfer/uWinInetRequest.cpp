#include "transfer/uWinInetRequest.h"

#include <memory>

#include "transfer/uRequestRun.h"

THttpRequest::THttpRequest() = default;

THttpRequest::~THttpRequest() { InternetCloseHandles(); }

void THttpRequest::InternetCloseHandles() {
  std::lock_guard lock(FRunLock);
  if (FRun) FRun->Close();
}

void THttpRequest::Cancel() {
  FCancelled = true;
  InternetCloseHandles();
}

void THttpRequest::PerformRequest(const std::string& Url, const std::string& Body, bool IsPost, std::string& OutData) {
  OutData.clear();
  FTotalSize = 0;
  FBytesReaded = 0;
  FLoginDeclined = false;
  TRunRequest request;
  request.Url = Url;
  request.Body = Body;
  request.IsPost = IsPost;
  request.Timeouts.ConnectMilliseconds = FConnectTimeoutMs;
  request.Timeouts.ReceiveMilliseconds = FStallTimeoutMs;

  const std::unique_ptr<IHttpRun> run = HttpTransport().NewRun();
  {
    std::lock_guard lock(FRunLock);
    FRun = run.get();
  }
  // Unregistered before the run goes, so another thread's close never reaches
  // a freed run.
  struct TUnregister {
    THttpRequest& Request;
    ~TUnregister() {
      std::lock_guard lock(Request.FRunLock);
      Request.FRun = nullptr;
    }
  } unregister{*this};
  // A caller's flag raised before the run was registered: its close came too early.
  if (FAbortFlag && FAbortFlag->load()) run->Close();

  TRunCounters counters;
  // The counters are the request's own fields as well, current at each report.
  const auto takeCounters = [&] {
    FTotalSize = counters.TotalSize;
    FBytesReaded = counters.BytesReaded;
    FLoginDeclined = counters.LoginDeclined;
  };
  const TRunProgress progress = [&](std::int32_t total, std::int32_t readed) {
    takeCounters();
    if (FProgressProc) FProgressProc(this, total, readed);
  };
  try {
    PerformRun(*run, request, FCancelled, FFileStream, progress, counters, OutData);
  } catch (const EWinInetException&) {
    takeCounters();
    // The close that a cancel brings fails the transport's call; the run
    // ended because of the cancel, and says so.
    if (FCancelled) throw EWinInetException("Request has been cancelled", 0);
    throw;
  }
  takeCounters();
}

// Failures are recorded instead of raised; exceptions outside our hierarchy
// are left to the caller.
THttpRequestResult THttpRequest::Recorded(const std::string& Url, const std::string& Body, bool IsPost,
                                          std::string& OutData) {
  try {
    PerformRequest(Url, Body, IsPost, OutData);
    FWasError = false;
    return hrOk;
  } catch (const EWinInetException& e) {
    FErrorMessage = e.Message();
    FExceptionStr = e.ClassName() + "_" + std::to_string(e.ErrorCode());
  } catch (const Exception& e) {
    FErrorMessage = e.Message();
    FExceptionStr = e.ClassName();
  }
  OutData.clear();
  FWasError = true;
  return LastWinInetErrorCode() == WinInetError::CannotConnect ? hrNoConnection : hrError;
}

THttpRequestResult THttpRequest::Get(const std::string& Url, const std::string& InData, std::string& OutData) {
  OutData.clear();
  return Recorded(InData.empty() ? Url : Url + "?" + InData, std::string(), false, OutData);
}

THttpRequestResult THttpRequest::Post(const std::string& Url, const std::string& InData, std::string& OutData) {
  OutData.clear();
  return Recorded(Url, InData, true, OutData);
}

std::string GetUrlText(const std::string& Url, const std::string& Data) {
  THttpRequest request;
  std::string bytes;
  request.Get(Url, Data, bytes);
  return AnsiBytesToString(bytes);
}

void DownloadToStream(const std::string& Url, TStream* Stream, TOnProgressEvent Progress) {
  THttpRequest request;
  request.SetFileStream(Stream);
  request.SetProgressProc(std::move(Progress));
  std::string unused;
  request.PerformRequest(Url, std::string(), false, unused);
}
