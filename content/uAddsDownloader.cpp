#include "content/uAddsDownloader.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "content/uAddDownloadThread.h"

TAdd::TAdd() : FPictureData(&FPictureBytes) { FPictureData.open(QIODevice::ReadWrite); }

TAddsDownloader::TAddsDownloader() = default;

TAddsDownloader::~TAddsDownloader() {
  for (const auto& fetch : FLiveThreads) fetch->Abandon();
  FLiveThreads.clear();
}

void TAddsDownloader::DownloadAndCacheAds(const QString& ADownloadUrl, int AAdsCount) {
  Q_ASSERT(QThread::currentThread() == thread());
  for (int i = 0; i < AAdsCount; ++i) {
    // The hand-over is queued to this object: the ads join the list on its
    // thread, in the order the fetches ended, and never after it is gone.
    FLiveThreads.push_back(TAddDownloadThread::Start(
        ADownloadUrl, this, [this](const std::shared_ptr<TAddDownloadThread>& fetch) { ThreadFinished(fetch); }));
  }
}

void TAddsDownloader::ThreadFinished(const std::shared_ptr<TAddDownloadThread>& Sender) {
  FLiveThreads.erase(std::remove(FLiveThreads.begin(), FLiveThreads.end(), Sender), FLiveThreads.end());
  AddThreadTerminated(Sender.get());
  emit FetchEnded();
}

void TAddsDownloader::AddThreadTerminated(TAddDownloadThread* Sender) {
  Q_ASSERT(Sender);
  Q_ASSERT(QThread::currentThread() == thread());
  if (std::unique_ptr<TAdd> add = Sender->TakeAdd()) {
    FAdds.push_back(std::move(add));
    emit AddArrived();
  }
}

bool TAddsDownloader::GetNextAdd(TAdd*& AAdd) {
  if (FCurrentAddId < 0 || FCurrentAddId >= static_cast<int>(FAdds.size())) return false;
  AAdd = FAdds[static_cast<std::size_t>(FCurrentAddId)].get();
  ++FCurrentAddId;
  return true;
}

namespace {
TAddsDownloader* gAddsDownloader = nullptr;

void FreeAddsDownloader() {
  delete gAddsDownloader;
  gAddsDownloader = nullptr;
}
}  // namespace

TAddsDownloader* AddsDownloader() {
  if (!gAddsDownloader) {
    gAddsDownloader = new TAddsDownloader;
    // Freed while Qt is still up rather than among the static destructors.
    qAddPostRoutine(FreeAddsDownloader);
  }
  return gAddsDownloader;
}

qint64 AdRequestStamp(const QDateTime& ALocalNow) {
  const qint64 localMSecs = ALocalNow.toMSecsSinceEpoch() + qint64(ALocalNow.offsetFromUtc()) * 1000;
  return localMSecs / 1000;  // C++ division truncates toward zero, also before 1970
}
