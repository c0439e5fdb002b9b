#include "transfer/MI.Downloader.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "transfer/MI.DownloadThread.h"

TDownloader::TDownloader(const QString& AUrl, const QString& AFileName) : FUrl(AUrl), FFileName(AFileName) {
  FRetryTimer.setInterval(1000);
  connect(&FRetryTimer, &QTimer::timeout, this, &TDownloader::OnRetryTimer);
}

TDownloader::~TDownloader() {
  FRetryTimer.stop();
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

TDownloader* TDownloader::SetCancelBtn(QWidget* button) {
  FCancelBtn = button;
  return this;
}

TDownloader* TDownloader::SetCancelMarqBtn(QWidget* button) {
  FCancelMarqBtn = button;
  return this;
}

TDownloader* TDownloader::SetErrorStr(QString* errorStr) {
  FErrorStr = errorStr;
  return this;
}

TDownloader* TDownloader::SetRetryTickInterval(int milliseconds) {
  FRetryTimer.setInterval(milliseconds);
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

void TDownloader::StartDownload() {
  Q_ASSERT(QThread::currentThread() == thread());
  if (FDownloadThread) return;

  auto* worker = new TDownloadThread(FUrl, FFileName);
  FWorkerEnded = false;
  // The worker tells of its end on this thread before releasing itself, so
  // the loop below never looks at a released worker.
  connect(worker, &TDownloadThread::Ended, this, [this] {
    FWorkerEnded = true;
    FDownloadThread = nullptr;
  });
  worker->SetOnErrorCallback([this](TObject*) { OnThreadError(); })
      ->SetOnResumeCallback([this](TObject*) { OnThreadResume(); })
      ->SetProgressCallback(FProgressCallback)
      ->SetCancelBtn(FCancelBtn.data())
      ->SetCancelMarqBtn(FCancelMarqBtn.data())
      ->SetErrorStr(FErrorStr)
      ->SetProgressInterval(static_cast<std::uint32_t>(FProgressInterval))
      ->SetRetryPauses(FRetryPauses);
  FDownloadThread = worker;
  worker->start();

  // Hand-offs, timer ticks and clicks are all served here; the Ended call
  // is an event too, so the wait wakes for it.
  while (!FWorkerEnded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  FRetryTimer.stop();
  FDownloadThread = nullptr;
}

void TDownloader::StopDownload() {
  FRetryTimer.stop();
  if (FDownloadThread) FDownloadThread->Kill(true);
}

void TDownloader::OnThreadError() {
  if (!FRetryTimer.isActive()) FRetryTimer.start();
}

void TDownloader::OnThreadResume() {
  FRetryIndex = 0;
  FRetryTimer.stop();
}

void TDownloader::OnRetryTimer() {
  if (FProgressCallback) FProgressCallback(this, -1, -1);
  ++FRetryIndex;
  if (FRetryIndex > FRetryCount) {
    FRetryTimer.stop();
    if (FDownloadThread) FDownloadThread->Kill(false);
  }
}
