// One ad fetch: the zone's HTML, then the banner picture it names, on a
// detached thread of its own. The fetch and its downloader share this object;
// whichever lets go last frees it, so nothing ever waits for the thread. The
// finished fetch is posted to the UI thread through the installed message
// loop, where AFinished takes the ad; an abandoned fetch hands over nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "content/uAdd.h"

class THttpRequest;

// Largest zone answer and banner picture kept; a larger one is a failed fetch.
// An ad fragment is a few hundred bytes and a banner some tens of KiB.
inline constexpr std::size_t kAdFragmentCap = 64 * 1024;
inline constexpr std::size_t kAdPictureCap = 4 * 1024 * 1024;

class TAddDownloadThread : public std::enable_shared_from_this<TAddDownloadThread> {
 public:
  using TFinished = std::function<void(const std::shared_ptr<TAddDownloadThread>&)>;

  // Starts fetching from ADownloadUrl; AFinished then runs on the UI thread,
  // unless the fetch was abandoned first.
  static std::shared_ptr<TAddDownloadThread> Start(const std::string& ADownloadUrl, TFinished AFinished);
  ~TAddDownloadThread();

  const std::string& DownloadUrl() const { return FDownloadUrl; }
  // UI thread, after AFinished: the ad the fetch built, or null; once.
  std::unique_ptr<TAdd> TakeAdd();
  // Any thread: the transfer in flight is aborted, no further request is made
  // and nothing is handed over. Returns at once.
  void Abandon();

  // Fetch threads still running in the process, abandoned ones included.
  static int RunningThreads() { return sRunning.load(); }

  explicit TAddDownloadThread(std::string ADownloadUrl);  // use Start

 private:
  void Run();
  // UI thread: the posted end of a run.
  void HandOver();
  // One capped GET into Out; false on any failure or once abandoned.
  bool Fetch(const std::string& Url, std::string& Out, std::size_t Cap);

  static inline std::atomic<int> sRunning{0};

  const std::string FDownloadUrl;
  std::atomic<bool> FAbandoned{false};
  // Guards the request in flight, the hand-over and the ad against Abandon.
  std::mutex FLock;
  THttpRequest* FCurrent = nullptr;
  TFinished FFinished;
  std::unique_ptr<TAdd> FAdd;
};
