// The download worker: repeats the whole download after every failure, from
// the first byte, after a pause that grows while attempts fail without
// progress, until an attempt succeeds or it is stopped. Built, configured,
// started, killed and finally released on the UI thread (the thread with the
// installed message loop); its attempts run on a thread of its own and reach
// the UI thread only through synchronous hand-offs (Synchronize). Once its
// thread body has ended it tells the UI thread through OnEnded and posts a
// wake-up, so a WaitHandlingMessages on Ended() returns; Join then lets it go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/TObject.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

class TDownloadSink;

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TDownloadThread : public TObject {
 public:
  TDownloadThread(std::string AUrl, std::string AFileName);
  // Joins a thread still running after killing it: never leaves it behind
  // holding pointers into this object.
  ~TDownloadThread() override;
  TDownloadThread(const TDownloadThread&) = delete;
  TDownloadThread& operator=(const TDownloadThread&) = delete;

  // Configuration, before Start; each returns the worker so calls chain.
  TDownloadThread* SetOnErrorCallback(TNotifyEvent callback);
  TDownloadThread* SetOnResumeCallback(TNotifyEvent callback);
  TDownloadThread* SetProgressCallback(TOnProgressEvent callback);
  TDownloadThread* SetErrorStr(std::string* errorStr);
  TDownloadThread* SetProgressInterval(std::uint32_t milliseconds);
  // Pauses between attempts; the designed 0.5 s doubling to 4 s unless a
  // test shortens them. A kill ends a pause at once.
  TDownloadThread* SetRetryPauses(TRetryPauses pauses);
  // The millisecond tick the progress throttle reads; a steady clock by default.
  TDownloadThread* SetTickSource(std::function<std::uint32_t()> tick);

  // UI thread, once.
  void Start();
  // Any thread: whether the thread body has ended. Once it holds, the
  // failure tag and the caller's error text are final.
  bool Ended() const { return FEnded.load(); }
  // UI thread, after Ended: waits for the thread to leave and reports a failure
  // tag left over by a worker nobody killed to analytics, once.
  void Join();

  // UI thread. Never waits for the worker: it marks it killed, aborts the
  // attempt in progress and, with AIsNeedDeleteFile, closes and removes the
  // target file.
  void Kill(bool AIsNeedDeleteFile);
  bool IsKilled() const { return FIsKilled.load(); }

  // Whether a progress report at tick now is forwarded after one at last
  // (0: none forwarded yet). The tick is unsigned and wraps.
  static bool ShouldForward(std::uint32_t last, std::uint32_t now, std::uint32_t interval);

 private:
  void Run();
  void RunAttempts();
  THttpRequest* PrepareAttempt();
  void HandleRequestProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed);
  void NoteReceived(std::int64_t received);
  void DoResumeCallbackOnProgress();
  void RecordFailure(const std::string& message, const std::string& tag);
  void ReportFailure(const std::string& message, const std::string& tag);
  void DoErrorCallback();
  void PauseBeforeNextAttempt();
  void WakePause();
  void ReleaseAttempt();

  const std::string FUrl;
  const std::string FFileName;
  TOnProgressEvent FProgressCallback;
  TNotifyEvent FOnErrorCallback;
  TNotifyEvent FOnResumeCallback;
  std::function<std::uint32_t()> FTick;
  std::uint32_t FProgressInterval = 1000;
  TRetryPauses FRetryPauses;

  // Guards the caller's error text, the failure tag and the current
  // attempt's request and file against the UI thread's Kill.
  mutable std::mutex FLock;
  std::string* FErrorStr = nullptr;
  std::string FExceptionClass;
  std::unique_ptr<THttpRequest> FHttpRequest;
  std::shared_ptr<TDownloadSink> FFileStream;

  // Worker thread only.
  std::uint32_t FLastTickCount = 0;
  std::int32_t FTotalSize = 0;
  std::int32_t FReadedSize = 0;
  // The most any attempt has received; only passing it resets the retry
  // window (FAdvanced until the downloader has been told) and the pauses.
  std::int64_t FBestReceived = 0;
  bool FAdvanced = false;
  int FFailuresWithoutProgress = 0;

  std::mutex FPauseLock;
  std::condition_variable FPauseWake;

  std::atomic<bool> FIsKilled{false};
  std::atomic<bool> FEnded{false};
  bool FJoined = false;  // UI thread
  std::thread FThread;
};
