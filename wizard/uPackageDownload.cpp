/*
 * Runs each download on a local TDownloader and publishes its address in FDownloader, the one path
 * by which Cancel and Stop reach it.
 */
#include "wizard/uPackageDownload.h"

#include "platform/Exception.h"
#include "transfer/MI.Downloader.h"

std::string TPackageDownload::Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                                       const TDownloadProgress& AProgress) {
  if (FDownloader) throw EInvalidOperation("A package download is already running");
  std::string errorText;
  TDownloader downloader(AUrl, AFileName);
  downloader.SetRetryTimeout(ARetryTimeout)
      ->SetRetryTickInterval(FRetryTickInterval)
      ->SetProgressInterval(FProgressInterval)
      ->SetRetryPauses(FRetryPauses)
      ->SetTickSource(FTick)
      ->SetErrorStr(&errorText)
      ->SetProgressCallback([&downloader, &AProgress](TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
        if (!AProgress) return;
        // The sender tells the reports apart: with a retry timeout of 30 and a retry index of 12
        // the form gets 18, and a report from another sender carries no seconds.
        if (Sender == &downloader)
          AProgress(TotalSize, Readed, downloader.GetRetryTimeout() - downloader.GetRetryIndex());
        else
          AProgress(TotalSize, Readed, std::nullopt);
      });
  // A flag left from an earlier cancelled run would wipe this run's error text.
  FCancelled = false;
  FDownloader = &downloader;
  // Also runs when StartDownload throws; a pointer left behind would dangle and make the next
  // Download refuse to start.
  struct TReset {
    TDownloader*& Pointer;
    ~TReset() { Pointer = nullptr; }
  } reset{FDownloader};
  downloader.StartDownload();
  // A failure recorded before the user cancelled is no longer the outcome.
  if (FCancelled) errorText.clear();
  return errorText;
}

void TPackageDownload::Cancel() {
  if (!FDownloader) return;
  FCancelled = true;
  FDownloader->Cancel();
}

void TPackageDownload::Stop() {
  if (FDownloader) FDownloader->StopDownload();
}
