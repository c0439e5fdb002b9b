// The download worker: repeats the whole download after every failure, from
// the first byte, after a pause that grows while attempts fail without
// progress, until an attempt succeeds or it is stopped. Built,
// configured, killed and finally released on the UI thread; its attempts run on
// its own thread and reach the UI thread only through synchronous hand-offs.
// It releases itself (deleteLater) once its thread has ended and emits Ended
// just before, on the UI thread.
#pragma once

#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/TObject.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

class QFile;
class TQtDeviceStream;
class QWidget;
class TCancelHook;

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TDownloadThread : public QThread, public TObject {
  Q_OBJECT
 public:
  TDownloadThread(const QString& AUrl, const QString& AFileName);
  ~TDownloadThread() override;

  // Configuration, before start(); each returns the worker so calls chain.
  TDownloadThread* SetOnErrorCallback(TNotifyEvent callback);
  TDownloadThread* SetOnResumeCallback(TNotifyEvent callback);
  TDownloadThread* SetProgressCallback(TOnProgressEvent callback);
  TDownloadThread* SetCancelBtn(QWidget* button);
  TDownloadThread* SetCancelMarqBtn(QWidget* button);
  TDownloadThread* SetErrorStr(QString* errorStr);
  TDownloadThread* SetProgressInterval(std::uint32_t milliseconds);
  // Pauses between attempts; the designed 0.5 s doubling to 4 s unless a
  // test shortens them. A kill or a cancel ends a pause at once.
  TDownloadThread* SetRetryPauses(TRetryPauses pauses);
  // The millisecond tick the progress throttle reads; a steady clock by default.
  TDownloadThread* SetTickSource(std::function<std::uint32_t()> tick);

  // UI thread. Never waits for the worker: it marks it killed, aborts the
  // attempt in progress and, with AIsNeedDeleteFile, removes the target file.
  void Kill(bool AIsNeedDeleteFile);
  bool IsKilled() const { return FIsKilled.load(); }

  // Whether a progress report at tick now is forwarded after one at last
  // (0: none forwarded yet). The tick is unsigned and wraps.
  static bool ShouldForward(std::uint32_t last, std::uint32_t now, std::uint32_t interval);

 signals:
  // UI thread, once, after the thread body has ended and the buttons are
  // unhooked; the worker is released right after.
  void Ended();

 protected:
  void run() override;

 private:
  friend class TCancelHook;

  void RunAttempts();
  void HandleRequestProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed);
  void NoteReceived(std::int64_t received);
  void DoResumeCallbackOnProgress();
  void RecordFailure(const QString& message, const QString& tag);
  void ReportFailure(const QString& message, const QString& tag);
  void DoErrorCallback();
  void PauseBeforeNextAttempt();
  void WakePause();
  // Runs fn on the UI thread and waits for it; an exception fn raises comes
  // back to the worker. A hand-off the UI thread drops unrun releases it too.
  void HandOff(const std::function<void()>& fn);
  void OnThreadEnded();
  void CancelFromButton(QWidget* button);
  void UnhookButtons();
  void DeleteTargetFile();

  const QString FUrl;
  const QString FFileName;
  TOnProgressEvent FProgressCallback;
  TNotifyEvent FOnErrorCallback;
  TNotifyEvent FOnResumeCallback;
  std::function<std::uint32_t()> FTick;
  std::uint32_t FProgressInterval = 1000;
  QPointer<QWidget> FCancelBtn;
  QPointer<QWidget> FCancelMarqBtn;
  std::unique_ptr<TCancelHook> FCancelBtnHook;
  std::unique_ptr<TCancelHook> FCancelMarqBtnHook;

  // Guards the caller's error text, the failure tag and the current
  // attempt's request and file against the UI thread's Kill and hooks.
  mutable std::mutex FLock;
  QString* FErrorStr = nullptr;
  QString FExceptionClass;
  std::unique_ptr<THttpRequest> FHttpRequest;
  std::unique_ptr<QFile> FFileStream;
  std::unique_ptr<TQtDeviceStream> FSink;  // the request's view of FFileStream
  bool FFileCreated = false;

  // Worker thread only.
  std::uint32_t FLastTickCount = 0;
  std::int32_t FTotalSize = 0;
  std::int32_t FReadedSize = 0;
  // The most any attempt has received; only passing it resets the retry
  // window (FAdvanced until the downloader has been told) and the pauses.
  std::int64_t FBestReceived = 0;
  bool FAdvanced = false;
  int FFailuresWithoutProgress = 0;
  TRetryPauses FRetryPauses;

  std::mutex FPauseLock;
  std::condition_variable FPauseWake;

  std::atomic<bool> FIsKilled{false};
  bool FEnded = false;  // UI thread
};
