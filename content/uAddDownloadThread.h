// One ad fetch: the zone's HTML, then the banner picture it names, on a
// detached thread of its own. The fetch and its downloader share this object;
// whichever lets go last frees it, so nothing ever waits for the thread. The
// finished fetch is handed to the main thread (a queued call on the context
// object), where TakeAdd builds the ad; an abandoned fetch hands over nothing.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "content/uAddsDownloader.h"

class THttpRequest;

// Largest zone answer and banner picture kept; a larger one is a failed fetch.
// An ad fragment is a few hundred bytes and a banner some tens of KiB.
inline constexpr qint64 kAdFragmentCap = 64 * 1024;
inline constexpr qint64 kAdPictureCap = 4 * 1024 * 1024;

class TAddDownloadThread : public std::enable_shared_from_this<TAddDownloadThread> {
 public:
  using TFinished = std::function<void(const std::shared_ptr<TAddDownloadThread>&)>;

  // Starts fetching from ADownloadUrl; AFinished then runs on AContext's
  // thread, unless the fetch was abandoned or AContext is gone.
  static std::shared_ptr<TAddDownloadThread> Start(const QString& ADownloadUrl, QObject* AContext, TFinished AFinished);
  ~TAddDownloadThread();

  QString DownloadUrl() const { return FDownloadUrl; }
  // Main thread, after AFinished: the ad the fetch built, or null; once.
  std::unique_ptr<TAdd> TakeAdd();
  // Any thread: the transfer in flight is aborted, no further request is made
  // and nothing is handed over. Returns at once.
  void Abandon();

  // Fetch threads still running in the process, abandoned ones included.
  static int RunningThreads() { return sRunning.load(); }

  explicit TAddDownloadThread(const QString& ADownloadUrl);  // use Start

 private:
  void Run();
  // One capped GET into Out; false on any failure or once abandoned.
  bool Fetch(const QString& Url, QByteArray& Out, qint64 Cap);

  static inline std::atomic<int> sRunning{0};

  const QString FDownloadUrl;
  std::atomic<bool> FAbandoned{false};
  // Guards the request in flight and the hand-over against Abandon.
  std::mutex FLock;
  THttpRequest* FCurrent = nullptr;
  QObject* FContext = nullptr;
  TFinished FFinished;
  // What the run found, read on the main thread after the hand-over.
  bool FHasAdd = false;
  QString FUrl;
  QString FViewDummyImgUrl;
  QByteArray FPicture;
};
