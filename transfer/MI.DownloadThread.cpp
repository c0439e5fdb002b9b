#include "transfer/MI.DownloadThread.h"

#include <chrono>

#include "analytics/uAnalyticsTracker.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/MessageLoop.h"
#include "platform/TempFiles.h"
#include "platform/Text.h"

namespace {

std::uint32_t SteadyTick() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// The attempt's target file as the request writes it. A kill closes it from
// the UI thread while the worker may be writing: closed first, the file can be
// removed on every edition (Windows refuses to delete a file held open), and
// the write that comes too late fails instead of touching a released handle.
class TDownloadSink final : public TStream {
 public:
  explicit TDownloadSink(std::unique_ptr<TFileStream> AFile) : FFile(std::move(AFile)) {}
  std::size_t Read(void*, std::size_t) override { throw EReadError("The download cannot be read back"); }
  void Write(const void* ABuffer, std::size_t ACount) override {
    std::lock_guard guard(FLock);
    if (!FFile) throw EWriteError("The download was stopped");
    FFile->Write(ABuffer, ACount);
  }
  using TStream::Write;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override {
    std::lock_guard guard(FLock);
    if (!FFile) throw EStreamError("The download was stopped");
    return FFile->Seek(AOffset, AOrigin);
  }
  std::int64_t Size() override {
    std::lock_guard guard(FLock);
    return FFile ? FFile->Size() : 0;
  }
  void Close() {
    std::lock_guard guard(FLock);
    FFile.reset();
  }

 private:
  std::mutex FLock;
  std::unique_ptr<TFileStream> FFile;
};

TDownloadThread::TDownloadThread(std::string AUrl, std::string AFileName)
    : FUrl(std::move(AUrl)), FFileName(std::move(AFileName)), FTick(&SteadyTick) {}

TDownloadThread::~TDownloadThread() {
  if (!FThread.joinable()) return;
  if (!FEnded) Kill(false);
  // A worker inside a hand-off waits for the UI thread, which is this one:
  // serve it, or the join below never returns.
  try {
    if (!FEnded) WaitHandlingMessages([this] { return FEnded.load(); });
  } catch (...) {
    // No loop to serve it: its hand-off raises EThreadHandOff once the loop
    // drops the call, and the body ends.
  }
  FThread.join();
}

TDownloadThread* TDownloadThread::SetOnErrorCallback(TNotifyEvent callback) {
  FOnErrorCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetOnResumeCallback(TNotifyEvent callback) {
  FOnResumeCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetProgressCallback(TOnProgressEvent callback) {
  FProgressCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetErrorStr(std::string* errorStr) {
  std::lock_guard lock(FLock);
  FErrorStr = errorStr;
  return this;
}

TDownloadThread* TDownloadThread::SetProgressInterval(std::uint32_t milliseconds) {
  FProgressInterval = milliseconds;
  return this;
}

TDownloadThread* TDownloadThread::SetRetryPauses(TRetryPauses pauses) {
  FRetryPauses = pauses;
  return this;
}

TDownloadThread* TDownloadThread::SetTickSource(std::function<std::uint32_t()> tick) {
  FTick = tick ? std::move(tick) : std::function<std::uint32_t()>(&SteadyTick);
  return this;
}

void TDownloadThread::Start() {
  if (FThread.joinable() || FEnded) return;
  FThread = std::thread([this] { Run(); });
}

void TDownloadThread::Join() {
  if (FJoined || !FEnded) return;
  FJoined = true;
  if (FThread.joinable()) FThread.join();
  std::string leftover;
  {
    std::lock_guard lock(FLock);
    if (!FIsKilled) leftover = FExceptionClass;
  }
  // A report that fails is lost; analytics never decides a download's end.
  try {
    if (!leftover.empty()) GetAnalyticsTracker()->SendException(leftover);
  } catch (...) {
  }
}

bool TDownloadThread::ShouldForward(std::uint32_t last, std::uint32_t now, std::uint32_t interval) {
  // The difference, not a sum, so that a tick that wraps past zero neither
  // holds reports back for weeks nor lets them through early.
  return last == 0 || static_cast<std::uint32_t>(now - last) >= interval;
}

void TDownloadThread::Kill(bool AIsNeedDeleteFile) {
  std::lock_guard lock(FLock);
  FIsKilled = true;
  WakePause();
  if (AIsNeedDeleteFile) {
    if (FFileStream) FFileStream->Close();
    DeleteFileIfExists(FFileName);
  }
  if (FHttpRequest) FHttpRequest->InternetCloseHandles();
}

void TDownloadThread::WakePause() {
  // Taking the lock orders the flag raised before it with the pause's check.
  { std::lock_guard lock(FPauseLock); }
  FPauseWake.notify_all();
}

void TDownloadThread::PauseBeforeNextAttempt() {
  const int pause = RetryPauseMs(FRetryPauses, FFailuresWithoutProgress);
  std::unique_lock lock(FPauseLock);
  FPauseWake.wait_for(lock, std::chrono::milliseconds(pause), [this] { return FIsKilled.load(); });
}

void TDownloadThread::DoErrorCallback() {
  Synchronize([this] {
    if (!FIsKilled && FOnErrorCallback) FOnErrorCallback(this);
  });
}

void TDownloadThread::NoteReceived(std::int64_t received) {
  if (!IsRealProgress(received, FBestReceived)) return;
  FBestReceived = received;
  FAdvanced = true;
  FFailuresWithoutProgress = 0;
}

void TDownloadThread::DoResumeCallbackOnProgress() {
  if (!FAdvanced) return;
  FAdvanced = false;
  Synchronize([this] {
    if (!FIsKilled && FOnResumeCallback) FOnResumeCallback(this);
  });
}

void TDownloadThread::HandleRequestProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
  if (!FProgressCallback) return;
  const std::uint32_t tick = FTick();
  if (!ShouldForward(FLastTickCount, tick, FProgressInterval)) return;
  FLastTickCount = tick;
  FTotalSize = TotalSize;
  FReadedSize = Readed;
  const std::int32_t total = FTotalSize, readed = FReadedSize;
  // Only real progress restarts the retry window: an attempt that merely
  // repeats what an earlier one already received keeps it running.
  DoResumeCallbackOnProgress();
  Synchronize([this, Sender, total, readed] {
    if (!FIsKilled && FProgressCallback) FProgressCallback(Sender, total, readed);
  });
}

void TDownloadThread::RecordFailure(const std::string& message, const std::string& tag) {
  std::lock_guard lock(FLock);
  // The attempt a kill cut off records nothing; checked under the lock that
  // Kill raises the flag under, so no failure slips in after it.
  if (FIsKilled) return;
  // The caller reads an empty text (after trimming) as a complete file, so a
  // failure whose message says nothing still leaves one.
  if (FErrorStr) *FErrorStr = TrimText(message).empty() ? "The download failed (" + tag + ")" : message;
  FExceptionClass = tag;
}

void TDownloadThread::ReportFailure(const std::string& message, const std::string& tag) {
  RecordFailure(message, tag);
  // Progress made since the last forwarded report still counts, then the
  // failure opens a fresh window.
  if (FProgressCallback) DoResumeCallbackOnProgress();
  ++FFailuresWithoutProgress;
  DoErrorCallback();
}

void TDownloadThread::Run() {
  try {
    RunAttempts();
  } catch (const std::exception& e) {
    // Only the target file that cannot be made, a hand-off the UI thread
    // dropped, or a failure outside our hierarchy gets here: the download
    // ends with its text and tag.
    if (!FIsKilled) {
      const auto* own = dynamic_cast<const Exception*>(&e);
      RecordFailure(own ? own->Message() : std::string(e.what()), ExceptionClassName(e));
    }
  } catch (...) {
    // Whatever was thrown, the body must end normally so its end is seen.
    if (!FIsKilled) RecordFailure("Unknown failure", "Exception");
  }
  ReleaseAttempt();
  FEnded = true;
  // Wakes the UI thread's wait on Ended; it captures nothing, so it may run
  // after this worker is gone.
  try {
    MessageLoop().Post([] {});
  } catch (...) {
  }
}

void TDownloadThread::ReleaseAttempt() {
  std::lock_guard lock(FLock);
  FHttpRequest.reset();
  if (FFileStream) FFileStream->Close();
  FFileStream.reset();
}

THttpRequest* TDownloadThread::PrepareAttempt() {
  std::lock_guard lock(FLock);
  if (FIsKilled) return nullptr;
  FHttpRequest.reset();
  if (FFileStream) FFileStream->Close();
  FFileStream.reset();
  DeleteFileIfExists(FFileName);
  // Exclusive: whatever sits at the name, a planted link included, has just
  // been removed and is never written through. Raises EFCreateError.
  FFileStream = std::make_shared<TDownloadSink>(TFileStream::CreateExclusive(FFileName));
  FHttpRequest = std::make_unique<THttpRequest>();
  FHttpRequest->SetFileStream(FFileStream.get());
  THttpRequest* counted = FHttpRequest.get();
  FHttpRequest->SetProgressProc([this, counted](TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
    NoteReceived(counted->FBytesReaded);
    HandleRequestProgress(Sender, TotalSize, Readed);
  });
  FHttpRequest->SetAbortFlag(&FIsKilled);
  return FHttpRequest.get();
}

void TDownloadThread::RunAttempts() {
  bool madeFile = false;
  for (;;) {
    THttpRequest* request = nullptr;
    try {
      request = PrepareAttempt();
    } catch (const Exception& e) {
      // A target that cannot be made at all ends the download (the caller's
      // handler sees why). A retry's file that cannot be made again is held
      // by someone else for a moment (a scanner or an indexer reading the
      // previous attempt's file): a failed attempt like any other.
      if (!madeFile) throw;
      ReportFailure(e.Message(), e.ClassName());
      if (FIsKilled) return;
      PauseBeforeNextAttempt();
      continue;
    }
    if (!request) return;
    madeFile = true;
    try {
      std::string unused;
      request->Post(FUrl, std::string(), unused);
      FLastTickCount = 0;
      // A kill closes the attempt's handles, and a transport may take the
      // closed connection for the end of the body: an attempt the retry
      // window's end or a cancel cut off is never a complete file, and the
      // last recorded failure stays the download's outcome.
      if (FIsKilled) return;
      if (!request->WasError()) {
        {
          std::lock_guard lock(FLock);
          if (FErrorStr) FErrorStr->clear();
          FExceptionClass.clear();
        }
        const TProgressValues final = ScaleProgress(request->FTotalSize, request->FTotalSize);
        HandleRequestProgress(request, final.Total, final.Readed);
        return;
      }
      // A user who declined to log in has answered: another attempt would
      // only ask again. The download ends with the server's refusal.
      if (request->LoginDeclined()) {
        RecordFailure(request->ErrorMessage(), request->ExceptionStr());
        return;
      }
      ReportFailure(request->ErrorMessage(), request->ExceptionStr());
    } catch (const Exception& e) {
      if (!FIsKilled) {
        const std::string& message = request->ErrorMessage();
        ReportFailure(message.empty() ? e.Message() : message, e.ClassName());
      }
    }
    // A failing server is not asked again at once: a whole shop floor
    // retrying in a tight loop would flood it.
    if (FIsKilled) return;
    PauseBeforeNextAttempt();
  }
}
