// The Linux program's package download behind the form's download service:
// the Qt downloader, run in place, until the portable download replaces it.
// UI thread only.
#pragma once

#include "wizard/uDownloadService.h"

class TDownloader;

class TQtDownloadService final : public IDownloadService {
 public:
  std::string Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                       const TDownloadProgress& AProgress) override;
  // Both end the running download at once; the sequence deletes what it left.
  void Cancel() override;
  void Stop() override;

  // The retry window's tick and the progress throttle in milliseconds,
  // shortened by tests; 1000 each otherwise.
  void SetIntervals(int ARetryTick, int AProgress) {
    FRetryTickInterval = ARetryTick;
    FProgressInterval = AProgress;
  }
  int RetryTickInterval() const { return FRetryTickInterval; }
  int ProgressInterval() const { return FProgressInterval; }

 private:
  TDownloader* FDownloader = nullptr;  // while Download runs
  int FRetryTickInterval = 1000;
  int FProgressInterval = 1000;
};
