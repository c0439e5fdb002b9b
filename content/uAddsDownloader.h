// Online ads: background fetches from the ad zone fill a list of ads that the
// banner rotation shows. The list is touched only on the UI thread; the
// fetches hand their ads over through the installed message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/uAdd.h"
#include "platform/LocalTime.h"

class TAddDownloadThread;

class TAddsDownloader {
 public:
  TAddsDownloader();
  // Fetches still running are abandoned: their transfers are aborted, nothing
  // they built reaches a list that no longer exists, and nothing waits for
  // them (a fetch may sit in the credentials question on this very thread).
  ~TAddsDownloader();
  TAddsDownloader(const TAddsDownloader&) = delete;
  TAddsDownloader& operator=(const TAddsDownloader&) = delete;

  // UI thread. Starts AAdsCount fetch threads and returns at once (none for 0
  // or less).
  void DownloadAndCacheAds(const std::string& ADownloadUrl, int AAdsCount);
  // The ad at CurrentAddId, advancing; false at the end of the list.
  bool GetNextAdd(TAdd*& AAdd);
  void Reset() { FCurrentAddId = 0; }

  TAddList& Adds() { return FAdds; }
  int CurrentAddId() const { return FCurrentAddId; }
  // Fetches started and not yet handed over.
  int RunningFetches() const { return static_cast<int>(FLiveThreads.size()); }

  // Run on the UI thread: after an ad joined the list, and after a fetch
  // ended with or without an ad.
  void SetOnAddArrived(std::function<void()> AHandler) { FOnAddArrived = std::move(AHandler); }
  void SetOnFetchEnded(std::function<void()> AHandler) { FOnFetchEnded = std::move(AHandler); }

 private:
  void ThreadFinished(const std::shared_ptr<TAddDownloadThread>& Sender);
  void AddThreadTerminated(TAddDownloadThread* Sender);

  TAddList FAdds;
  int FCurrentAddId = 0;
  std::vector<std::shared_ptr<TAddDownloadThread>> FLiveThreads;
  std::function<void()> FOnAddArrived;
  std::function<void()> FOnFetchEnded;
};

// The single downloader of the process, created on first use (UI thread).
TAddsDownloader* AddsDownloader();
// Frees it, abandoning its fetches; the program calls it at its end, while
// the message loop and the transport are still installed.
void FreeAddsDownloader();

// The ad request's cache-buster: whole seconds from 1970-01-01 00:00:00 to the
// local wall-clock time of ANow, truncated toward zero.
std::int64_t AdRequestStamp(const TLocalTime& ANow = CurrentLocalTime());
