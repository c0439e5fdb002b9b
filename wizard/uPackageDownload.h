// The form's download service over TDownloader: one download at a time, its
// reports translated for the form (the downloader's own reports become the
// retry seconds left), a cancel the user confirmed and a stop from the
// window's close passed on while the download runs. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/uTransferRules.h"
#include "wizard/uDownloadService.h"

class TDownloader;

class TPackageDownload final : public IDownloadService {
 public:
  std::string Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                       const TDownloadProgress& AProgress) override;
  void Cancel() override;
  void Stop() override;

  // Shorter ticks, throttle and pauses for tests; the designed values otherwise.
  void SetRetryTickInterval(int AMilliseconds) { FRetryTickInterval = AMilliseconds; }
  void SetProgressInterval(int AMilliseconds) { FProgressInterval = AMilliseconds; }
  void SetRetryPauses(TRetryPauses APauses) { FRetryPauses = APauses; }
  void SetTickSource(std::function<std::uint32_t()> ATick) { FTick = std::move(ATick); }
  int RetryTickInterval() const { return FRetryTickInterval; }
  int ProgressInterval() const { return FProgressInterval; }

 private:
  TDownloader* FDownloader = nullptr;  // while Download runs
  bool FCancelled = false;
  int FRetryTickInterval = 1000;
  int FProgressInterval = 1000;
  TRetryPauses FRetryPauses;
  std::function<std::uint32_t()> FTick;
};
