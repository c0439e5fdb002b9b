// Online ads: background fetches from the ad zone fill a list of ads that the
// banner rotation shows. The list is touched only on the main thread.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TAdd {
 public:
  TAdd();
  QString Url() const { return FUrl; }
  void SetUrl(const QString& value) { FUrl = value; }
  QString ViewDummyImgUrl() const { return FViewDummyImgUrl; }
  void SetViewDummyImgUrl(const QString& value) { FViewDummyImgUrl = value; }
  // The banner picture file exactly as downloaded.
  QBuffer& PictureData() { return FPictureData; }

 private:
  QByteArray FPictureBytes;
  QBuffer FPictureData;
  QString FUrl;
  QString FViewDummyImgUrl;
};

// Owning list of ads; clearing it frees them.
using TAddList = std::vector<std::unique_ptr<TAdd>>;

class TAddsDownloader : public QObject {
  Q_OBJECT
 public:
  TAddsDownloader();
  ~TAddsDownloader() override;

  // Starts AAdsCount fetch threads and returns at once (none for 0 or less).
  void DownloadAndCacheAds(const QString& ADownloadUrl, int AAdsCount);
  // The ad at CurrentAddId, advancing; false at the end of the list.
  bool GetNextAdd(TAdd*& AAdd);
  void Reset() { FCurrentAddId = 0; }

  TAddList& Adds() { return FAdds; }
  int CurrentAddId() const { return FCurrentAddId; }

 signals:
  // Emitted on the main thread after an ad joined the list.
  void AddArrived();

 private:
  friend class TAddDownloadThread;
  void AddThreadTerminated(class TAddDownloadThread* Sender);

  TAddList FAdds;
  int FCurrentAddId = 0;
};

// The single downloader of the process (created on first use, main thread).
TAddsDownloader* AddsDownloader();

// The text between the first StartMarker and the next EndMarker; empty when
// either is missing (EndMarker empty: to the end of Text). Case-sensitive.
QString ExtractBetween(const QString& Text, const QString& StartMarker, const QString& EndMarker);
