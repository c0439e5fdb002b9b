// Downloads one file on a worker thread while the calling (UI) thread keeps
// handling events inside StartDownload. Retries every failure after a short,
// growing pause; a retry window of GetRetryTimeout seconds, counted by a timer
// and restarted only by real progress, stops it. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/TObject.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

class QWidget;
class TDownloadThread;

class TDownloader : public QObject, public TObject {
  Q_OBJECT
 public:
  TDownloader(const QString& AUrl, const QString& AFileName);
  ~TDownloader() override;

  TDownloader* SetRetryTimeout(int ARetryTimeout);
  TDownloader* SetProgressCallback(TOnProgressEvent callback);
  TDownloader* SetCancelBtn(QWidget* button);
  TDownloader* SetCancelMarqBtn(QWidget* button);
  TDownloader* SetErrorStr(QString* errorStr);
  // Length of one retry-window tick; 1000 ms unless a test shortens it.
  TDownloader* SetRetryTickInterval(int milliseconds);
  // Throttle of progress reports; 1000 ms unless a test shortens it.
  TDownloader* SetProgressInterval(int milliseconds);
  // Pauses between attempts; TRetryPauses' designed values unless a test
  // shortens them.
  TDownloader* SetRetryPauses(TRetryPauses pauses);

  void StartDownload();
  void StopDownload();
  int GetRetryTimeout() const { return FRetryCount; }
  int GetRetryIndex() const { return FRetryIndex; }

 private:
  void OnThreadError();
  void OnThreadResume();
  void OnRetryTimer();

  // Set while StartDownload waits; cleared when the worker reports its end,
  // before it releases itself.
  TDownloadThread* FDownloadThread = nullptr;
  bool FWorkerEnded = false;
  QString FUrl;
  QString FFileName;
  TOnProgressEvent FProgressCallback;
  QPointer<QWidget> FCancelBtn;
  QPointer<QWidget> FCancelMarqBtn;
  QString* FErrorStr = nullptr;
  int FRetryCount = 1;
  int FRetryIndex = 0;
  int FProgressInterval = 1000;
  TRetryPauses FRetryPauses;
  QTimer FRetryTimer;
};
