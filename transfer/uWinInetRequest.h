// One blocking HTTP(S) request with the wizard's request profile: the request's
// steps (PerformRun) over the installed transport (HttpTransport).
// Get/Post never raise for a failed transfer: they record ErrorMessage and a tag.
// Cancel and InternetCloseHandles may be called from another thread while a run
// blocks, and end it as soon as the transport can (within milliseconds in every
// phase over libcurl); everything else belongs to the thread that runs the
// request. A status other than 200 fails as soon as it is known, without
// reading the body behind it.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/TObject.h"
#include "transfer/IHttpTransport.h"
#include "transfer/uWinInetUtils.h"

class QIODevice;

using TOnProgressEvent = std::function<void(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed)>;

class THttpRequest : public TObject {
 public:
  THttpRequest();
  ~THttpRequest() override;
  THttpRequest(const THttpRequest&) = delete;
  THttpRequest& operator=(const THttpRequest&) = delete;

  THttpRequestResult Get(const QString& Url, const QString& InData, QByteArray& OutData);
  THttpRequestResult Post(const QString& Url, const QString& InData, QByteArray& OutData);
  void Cancel();
  void InternetCloseHandles();

  // Raises on failure (EWinInetException or the stream's own exception).
  void PerformRequest(const QString& Url, const QByteArray& Body, bool IsPost, QByteArray& OutData);

  QIODevice* FileStream() const { return FFileStream; }
  void SetFileStream(QIODevice* stream) { FFileStream = stream; }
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

  QString ErrorMessage() const { return FErrorMessage; }
  QString ExceptionStr() const { return FExceptionStr; }
  bool WasError() const { return FWasError; }

  // Counted in 64 bits; the progress call-back gets them through
  // ScaleProgress (uTransferRules.h), which keeps sizes past 2 GiB meaningful.
  std::int64_t FTotalSize = 0;
  std::int64_t FBytesReaded = 0;

 private:
  std::mutex FRunLock;
  IHttpRun* FRun = nullptr;  // registered only while a run is under way
  const std::atomic<bool>* FAbortFlag = nullptr;
  int FConnectTimeoutMs = 40000;
  int FStallTimeoutMs = 40000;
  QIODevice* FFileStream = nullptr;
  std::atomic<bool> FCancelled{false};
  TOnProgressEvent FProgressProc;
  QString FErrorMessage;
  QString FExceptionStr;
  bool FWasError = false;
};

// URL fetched as text (GET); empty after any failure. Blocks the calling thread.
QString GetUrlText(const QString& Url, const QString& Data = QString());
// URL fetched into a stream (GET, no body); failures raised.
void DownloadToStream(const QString& Url, QIODevice* Stream, TOnProgressEvent Progress = {});
