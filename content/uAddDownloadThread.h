// One ad fetch: the zone's HTML, then the banner picture it names. Runs on its
// own thread; the built ad is taken (TakeAdd) on the main thread after the run
// has ended. The creator deletes the thread once it has taken the ad.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "content/uAddsDownloader.h"

class TAddDownloadThread : public QThread {
  Q_OBJECT
 public:
  // AHandOverThread: the thread that will own the finished ad.
  explicit TAddDownloadThread(QThread* AHandOverThread);
  ~TAddDownloadThread() override;

  QString DownloadUrl() const { return FDownloadUrl; }
  // Set before start().
  void SetDownloadUrl(const QString& value) { FDownloadUrl = value; }

  // The ad built by the run, or null; the thread holds none afterwards.
  std::unique_ptr<TAdd> TakeAdd();
  // Any thread: no further request is made and nothing more is kept.
  void Abandon() { FAbandoned.store(true); }

 protected:
  void run() override;

 private:
  std::unique_ptr<TAdd> BuildAdd(const QString& Html);

  QString FDownloadUrl;
  QThread* FHandOverThread;
  std::atomic<bool> FAbandoned{false};
  // Guards the single hand-over of FAdd from the run to the main thread.
  std::mutex FAddLock;
  std::unique_ptr<TAdd> FAdd;
};
