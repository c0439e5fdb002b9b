/*
 * Each StartDownload call puts one worker on its own stack and serves the message loop until that
 * worker ends. A failed attempt starts the retry timer, progress stops it and zeroes the count,
 * and a tick past the limit kills the worker. FDownloadThread is set only during that wait, so it
 * is both the guard against a second start and the way StopDownload, Cancel and the timer reach
 * the worker.
 */
#include "transfer/MI.Downloader.h"

#include "analytics/uAnalyticsTracker.h"
#include "platform/MessageLoop.h"
#include "transfer/MI.DownloadThread.h"

TDownloader::TDownloader(std::string AUrl, std::string AFileName)
    : FUrl(std::move(AUrl)), FFileName(std::move(AFileName)) {}

TDownloader::~TDownloader() {
  if (FRetryTimer) FRetryTimer->SetEnabled(false);
  if (FDownloadThread && !FDownloadThread->IsKilled()) FDownloadThread->Kill(false);
}

TDownloader* TDownloader::SetRetryTimeout(int ARetryTimeout) {
  FRetryCount = ARetryTimeout > 0 ? ARetryTimeout : 1;
  return this;
}

TDownloader* TDownloader::SetProgressCallback(TOnProgressEvent callback) {
  FProgressCallback = std::move(callback);
  return this;
}

TDownloader* TDownloader::SetErrorStr(std::string* errorStr) {
  FErrorStr = errorStr;
  return this;
}

TDownloader* TDownloader::SetRetryTickInterval(int milliseconds) {
  FRetryTickInterval = milliseconds > 0 ? milliseconds : 1;
  if (FRetryTimer) FRetryTimer->SetInterval(FRetryTickInterval);
  return this;
}

TDownloader* TDownloader::SetProgressInterval(int milliseconds) {
  FProgressInterval = milliseconds < 0 ? 0 : milliseconds;
  return this;
}

TDownloader* TDownloader::SetRetryPauses(TRetryPauses pauses) {
  FRetryPauses = pauses;
  return this;
}

TDownloader* TDownloader::SetTickSource(std::function<std::uint32_t()> tick) {
  FTick = std::move(tick);
  return this;
}

void TDownloader::StartDownload() {
  // The loop below may serve an event that calls this again; a nested call returns without effect.
  if (FDownloadThread) return;
  if (!FRetryTimer) {
    FRetryTimer = MessageLoop().CreateTimer([this] { OnRetryTimer(); });
    FRetryTimer->SetInterval(FRetryTickInterval);
  }
  FRetryTimer->SetEnabled(false);
  FRetryIndex = 0;

  TDownloadThread worker(FUrl, FFileName);
  worker.SetOnErrorCallback([this](TObject*) { OnThreadError(); })
      ->SetOnResumeCallback([this](TObject*) { OnThreadResume(); })
      ->SetProgressCallback(FProgressCallback)
      ->SetErrorStr(FErrorStr)
      ->SetProgressInterval(static_cast<std::uint32_t>(FProgressInterval))
      ->SetRetryPauses(FRetryPauses)
      ->SetTickSource(FTick);
  FDownloadThread = &worker;
  worker.Start();

  // Hand-offs, timer ticks and the user's clicks are all served here; the
  // worker posts once more after its body has ended, so the wait wakes for it.
  try {
    WaitHandlingMessages([&worker] { return worker.Ended(); });
  } catch (...) {
    // The loop gave up on us: the worker must not outlive this frame running.
    FRetryTimer->SetEnabled(false);
    // Cleared before unwinding destroys the worker, whose destructor kills and joins it. A pointer
    // left set would dangle and turn away every later start.
    FDownloadThread = nullptr;
    throw;
  }
  FRetryTimer->SetEnabled(false);
  FDownloadThread = nullptr;
  worker.Join();
}

void TDownloader::StopDownload() {
  if (FRetryTimer) FRetryTimer->SetEnabled(false);
  if (FDownloadThread) FDownloadThread->Kill(true);
}

void TDownloader::Cancel() {
  if (!FDownloadThread) return;
  // The user's click must not end in a crash: a fault in stopping is reported
  // and the button keeps working.
  try {
    // The timer exists here, since StartDownload creates it before it sets FDownloadThread.
    FRetryTimer->SetEnabled(false);
    FDownloadThread->Kill(true);
  } catch (const std::exception& e) {
    try {
      GetAnalyticsTracker()->SendException(ExceptionClassName(e));
    } catch (...) {
    }
  }
}

void TDownloader::OnThreadError() {
  // Later failures leave a running timer alone, so the count spans attempts.
  if (!FRetryTimer->Enabled()) FRetryTimer->SetEnabled(true);
}

void TDownloader::OnThreadResume() {
  FRetryIndex = 0;
  FRetryTimer->SetEnabled(false);
}

void TDownloader::OnRetryTimer() {
  if (!FDownloadThread) return;
  if (FProgressCallback) FProgressCallback(this, -1, -1);
  ++FRetryIndex;
  // With FRetryCount 3, ticks 1 to 3 only count and the fourth (4 > 3) kills the worker.
  // Kill(false) does not ask for the file's removal, unlike StopDownload and Cancel.
  if (FRetryIndex > FRetryCount) {
    FRetryTimer->SetEnabled(false);
    if (FDownloadThread) FDownloadThread->Kill(false);
  }
}
