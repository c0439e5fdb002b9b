// Downloads one file on a worker thread while the calling (UI) thread keeps
// handling messages inside StartDownload (the installed message loop).
// Retries every failure after a short, growing pause; a retry window of
// GetRetryTimeout seconds, counted by a loop timer and restarted only by real
// progress, stops it. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/TObject.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetRequest.h"

class ITimer;
class TDownloadThread;

class TDownloader : public TObject {
 public:
  TDownloader(std::string AUrl, std::string AFileName);
  ~TDownloader() override;
  TDownloader(const TDownloader&) = delete;
  TDownloader& operator=(const TDownloader&) = delete;

  TDownloader* SetRetryTimeout(int ARetryTimeout);
  TDownloader* SetProgressCallback(TOnProgressEvent callback);
  TDownloader* SetErrorStr(std::string* errorStr);
  // Length of one retry-window tick; 1000 ms unless a test shortens it.
  TDownloader* SetRetryTickInterval(int milliseconds);
  // Throttle of progress reports; 1000 ms unless a test shortens it.
  TDownloader* SetProgressInterval(int milliseconds);
  // Pauses between attempts; TRetryPauses' designed values unless a test
  // shortens them.
  TDownloader* SetRetryPauses(TRetryPauses pauses);
  // The throttle's millisecond tick; a steady clock unless a test drives it.
  TDownloader* SetTickSource(std::function<std::uint32_t()> tick);

  // Runs the download and returns once its worker has ended and been released.
  void StartDownload();
  // The window closes: the download ends and its file is deleted.
  void StopDownload();
  // The user confirmed a cancel of the running download: it ends at once,
  // its file is deleted and nothing more is recorded as a failure. Raises
  // nothing; a fault on the way is reported to analytics.
  void Cancel();
  int GetRetryTimeout() const { return FRetryCount; }
  int GetRetryIndex() const { return FRetryIndex; }
  bool IsRunning() const { return FDownloadThread != nullptr; }

 private:
  void OnThreadError();
  void OnThreadResume();
  void OnRetryTimer();

  // Set while StartDownload waits.
  TDownloadThread* FDownloadThread = nullptr;
  std::string FUrl;
  std::string FFileName;
  TOnProgressEvent FProgressCallback;
  std::string* FErrorStr = nullptr;
  int FRetryCount = 1;
  int FRetryIndex = 0;
  int FRetryTickInterval = 1000;
  int FProgressInterval = 1000;
  TRetryPauses FRetryPauses;
  std::function<std::uint32_t()> FTick;
  std::unique_ptr<ITimer> FRetryTimer;  // made by StartDownload, on the loop
};
