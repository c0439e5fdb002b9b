/*
 * Starts one background fetch per requested ad and keeps each in a live list until it reports
 * back. The ad it brings, if any, then goes to the end of the ad list, which GetNextAdd walks with
 * a cursor. Callers share one global instance, and asking for it after FreeAddsDownloader creates
 * a new, empty one.
 */
#include "content/uAddsDownloader.h"

#include <algorithm>
#include <cassert>

#include "content/uAddDownloadThread.h"

TAddsDownloader::TAddsDownloader() = default;

TAddsDownloader::~TAddsDownloader() {
  for (const auto& fetch : FLiveThreads) fetch->Abandon();
  FLiveThreads.clear();
}

void TAddsDownloader::DownloadAndCacheAds(const std::string& ADownloadUrl, int AAdsCount) {
  for (int i = 0; i < AAdsCount; ++i) {
    // The hand-over is posted to the UI thread: the ads join the list there,
    // in the order the fetches ended, and never after the downloader is gone.
    FLiveThreads.push_back(TAddDownloadThread::Start(
        ADownloadUrl, [this](const std::shared_ptr<TAddDownloadThread>& fetch) { ThreadFinished(fetch); }));
  }
}

void TAddsDownloader::ThreadFinished(const std::shared_ptr<TAddDownloadThread>& Sender) {
  // Removed before the handlers run, so RunningFetches no longer counts this fetch when they ask.
  FLiveThreads.erase(std::remove(FLiveThreads.begin(), FLiveThreads.end(), Sender), FLiveThreads.end());
  AddThreadTerminated(Sender.get());
  if (FOnFetchEnded) FOnFetchEnded();
}

void TAddsDownloader::AddThreadTerminated(TAddDownloadThread* Sender) {
  assert(Sender);
  if (std::unique_ptr<TAdd> add = Sender->TakeAdd()) {
    FAdds.push_back(std::move(add));
    if (FOnAddArrived) FOnAddArrived();
  }
}

bool TAddsDownloader::GetNextAdd(TAdd*& AAdd) {
  if (FCurrentAddId < 0 || FCurrentAddId >= static_cast<int>(FAdds.size())) return false;
  // The list keeps ownership of the ad. At the end the cursor stays equal to the size, so an ad
  // arriving later is returned by the next call.
  AAdd = FAdds[static_cast<std::size_t>(FCurrentAddId)].get();
  ++FCurrentAddId;
  return true;
}

namespace {
TAddsDownloader* gAddsDownloader = nullptr;
}  // namespace

TAddsDownloader* AddsDownloader() {
  if (!gAddsDownloader) gAddsDownloader = new TAddsDownloader;
  return gAddsDownloader;
}

void FreeAddsDownloader() {
  delete gAddsDownloader;
  gAddsDownloader = nullptr;
}

std::int64_t AdRequestStamp(const TLocalTime& ANow) {
  const std::int64_t localMilliseconds = ANow.UtcMilliseconds + std::int64_t{ANow.OffsetSeconds} * 1000;
  return localMilliseconds / 1000;  // C++ division truncates toward zero, also before 1970
}
