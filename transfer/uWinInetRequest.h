// One blocking HTTP(S) request over libcurl with the wizard's request profile.
// Get/Post never raise for a failed transfer: they record ErrorMessage and a tag.
// Cancel and InternetCloseHandles may be called from another thread while a run
// blocks, and end it within milliseconds in every phase (look-up, connect, TLS
// handshake, waiting for the status, body); everything else belongs to the
// thread that runs the request. A status other than 200 fails as soon as it is
// known, without reading the body behind it.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/TObject.h"
#include "transfer/uWinInetUtils.h"

class QIODevice;

using TOnProgressEvent = std::function<void(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed)>;

// Stands in for the credentials dialog on 401/407 (a proxy's 407 to a tunnel
// for https included): true = send again with the credentials filled in,
// false = stop asking. Called on the request's thread.
class ICredentialsPrompt {
 public:
  virtual ~ICredentialsPrompt() = default;
  virtual bool AskCredentials(int Status, const QString& Url, QString& User, QString& Password) = 0;
};
// Process-wide prompt; none means every challenge fails with the status text.
void SetCredentialsPrompt(std::shared_ptr<ICredentialsPrompt> prompt);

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

  // A flag owned by the caller that ends a run as InternetCloseHandles does,
  // also when it is raised before the run has started. May be null.
  void SetAbortFlag(const std::atomic<bool>* flag) { FAbortFlag = flag; }
  // Connect time-out (the name look-up has one of the same length) and the
  // time without a single received byte after which a connected transfer
  // fails with 12002; 40 s each unless a test shortens them.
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
  struct Handles;
  bool AbortRequested() const;
  void CancelCheck() const;
  void DeliverChunk(const char* data, std::size_t size);

  std::unique_ptr<Handles> FHandles;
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
