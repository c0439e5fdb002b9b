#include "transfer/uWinInetRequest.h"

#include <QIODevice>
#include <optional>

#include "transfer/uRequestRun.h"
#include "transfer/uTextBytes.h"

namespace {

// The caller's device as the stream a run writes the body into.
class TDeviceStream final : public TStream {
 public:
  explicit TDeviceStream(QIODevice& ADevice) : FDevice(ADevice) {}
  std::size_t Read(void*, std::size_t) override { throw EReadError("Stream read error"); }
  void Write(const void* ABuffer, std::size_t ACount) override {
    const qint64 written = FDevice.write(static_cast<const char*>(ABuffer), static_cast<qint64>(ACount));
    if (written != static_cast<qint64>(ACount)) {
      const QString reason = FDevice.errorString();
      throw EWriteError(reason.isEmpty() ? std::string("Stream write error")
                                         : "Stream write error: " + reason.toStdString());
    }
  }
  using TStream::Write;
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return FDevice.pos(); }
  std::int64_t Size() override { return FDevice.size(); }

 private:
  QIODevice& FDevice;
};

}  // namespace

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

void THttpRequest::PerformRequest(const QString& Url, const QByteArray& Body, bool IsPost, QByteArray& OutData) {
  OutData.clear();
  FTotalSize = 0;
  FBytesReaded = 0;
  TRunRequest request;
  request.Url = Url.toStdString();
  request.Body = Body.toStdString();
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

  std::optional<TDeviceStream> stream;
  if (FFileStream) stream.emplace(*FFileStream);
  TRunCounters counters;
  // The counters are the request's own fields as well, current at each report.
  const TRunProgress progress = [this, &counters](std::int32_t total, std::int32_t readed) {
    FTotalSize = counters.TotalSize;
    FBytesReaded = counters.BytesReaded;
    if (FProgressProc) FProgressProc(this, total, readed);
  };
  std::string out;
  try {
    PerformRun(*run, request, FCancelled, stream ? &*stream : nullptr, progress, counters, out);
  } catch (const EWinInetException&) {
    FTotalSize = counters.TotalSize;
    FBytesReaded = counters.BytesReaded;
    // The close that a cancel brings fails the transport's call; the run
    // ended because of the cancel, and says so.
    if (FCancelled) throw EWinInetException("Request has been cancelled", 0);
    throw;
  }
  FTotalSize = counters.TotalSize;
  FBytesReaded = counters.BytesReaded;
  OutData = QByteArray::fromStdString(out);
}

namespace {

// Get and Post record a failure instead of raising it; exceptions outside our
// hierarchy are left to the caller.
THttpRequestResult RunRecorded(const std::function<void()>& run, QString& message, QString& tag, bool& wasError,
                               QByteArray& OutData) {
  try {
    run();
    wasError = false;
    return hrOk;
  } catch (const EWinInetException& e) {
    message = QString::fromStdString(e.Message());
    tag = QStringLiteral("%1_%2").arg(QString::fromStdString(e.ClassName())).arg(e.ErrorCode());
  } catch (const Exception& e) {
    message = QString::fromStdString(e.Message());
    tag = QString::fromStdString(e.ClassName());
  }
  OutData.clear();
  wasError = true;
  return LastWinInetErrorCode() == WinInetError::CannotConnect ? hrNoConnection : hrError;
}

}  // namespace

THttpRequestResult THttpRequest::Get(const QString& Url, const QString& InData, QByteArray& OutData) {
  OutData.clear();
  const QString target = InData.isEmpty() ? Url : Url + QLatin1Char('?') + InData;
  return RunRecorded([&] { PerformRequest(target, QByteArray(), false, OutData); }, FErrorMessage, FExceptionStr,
                     FWasError, OutData);
}

THttpRequestResult THttpRequest::Post(const QString& Url, const QString& InData, QByteArray& OutData) {
  OutData.clear();
  const QByteArray body = StringToUtf8Bytes(InData);
  return RunRecorded([&] { PerformRequest(Url, body, true, OutData); }, FErrorMessage, FExceptionStr, FWasError,
                     OutData);
}

QString GetUrlText(const QString& Url, const QString& Data) {
  THttpRequest request;
  QByteArray bytes;
  request.Get(Url, Data, bytes);
  return AnsiBytesToString(bytes);
}

void DownloadToStream(const QString& Url, QIODevice* Stream, TOnProgressEvent Progress) {
  THttpRequest request;
  request.SetFileStream(Stream);
  request.SetProgressProc(std::move(Progress));
  QByteArray unused;
  request.PerformRequest(Url, QByteArray(), false, unused);
}
