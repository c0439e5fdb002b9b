// Online ads: background fetches from the ad zone fill a list of ads that the
// banner rotation shows. The list is touched only on the main thread.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TAdd {
 public:
  TAdd();
  TAdd(const TAdd&) = delete;
  TAdd& operator=(const TAdd&) = delete;
  QString Url() const { return FUrl; }
  void SetUrl(const QString& value) { FUrl = value; }
  QString ViewDummyImgUrl() const { return FViewDummyImgUrl; }
  void SetViewDummyImgUrl(const QString& value) { FViewDummyImgUrl = value; }
  // The banner picture file exactly as downloaded (open for reading and writing).
  QBuffer& PictureData() { return FPictureData; }

 private:
  QByteArray FPictureBytes;
  QBuffer FPictureData;
  QString FUrl;
  QString FViewDummyImgUrl;
};

// Owning list of ads; clearing it frees them.
using TAddList = std::vector<std::unique_ptr<TAdd>>;

class TAddDownloadThread;

class TAddsDownloader : public QObject {
  Q_OBJECT
 public:
  TAddsDownloader();
  // Fetches still running are abandoned: their transfers are aborted, nothing
  // they built reaches a list that no longer exists, and nothing waits for
  // them (a fetch may sit in the credentials question on this very thread).
  ~TAddsDownloader() override;

  // Starts AAdsCount fetch threads and returns at once (none for 0 or less).
  void DownloadAndCacheAds(const QString& ADownloadUrl, int AAdsCount);
  // The ad at CurrentAddId, advancing; false at the end of the list.
  bool GetNextAdd(TAdd*& AAdd);
  void Reset() { FCurrentAddId = 0; }

  TAddList& Adds() { return FAdds; }
  int CurrentAddId() const { return FCurrentAddId; }
  // Fetches started and not yet handed over.
  int RunningFetches() const { return static_cast<int>(FLiveThreads.size()); }

 signals:
  // Emitted on the main thread after an ad joined the list.
  void AddArrived();
  // Emitted on the main thread after a fetch ended, with or without an ad.
  void FetchEnded();

 private:
  void ThreadFinished(const std::shared_ptr<TAddDownloadThread>& Sender);
  void AddThreadTerminated(TAddDownloadThread* Sender);

  TAddList FAdds;
  int FCurrentAddId = 0;
  std::vector<std::shared_ptr<TAddDownloadThread>> FLiveThreads;
};

// The single downloader of the process (created on first use, main thread;
// freed when the application object goes away).
TAddsDownloader* AddsDownloader();

// The ad request's cache-buster: whole seconds from 1970-01-01 00:00:00 to the
// local wall-clock time of ALocalNow, truncated toward zero.
qint64 AdRequestStamp(const QDateTime& ALocalNow = QDateTime::currentDateTime());
