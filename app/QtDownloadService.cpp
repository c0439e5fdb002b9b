/*
 * Runs one blocking download at a time with a downloader local to the call. While it runs,
 * FDownloader lets Cancel and Stop reach it; the error text it leaves is the return value, empty
 * if it wrote none.
 */
#include "app/QtDownloadService.h"

#include <QString>

#include "transfer/MI.Downloader.h"

std::string TQtDownloadService::Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                                         const TDownloadProgress& AProgress) {
  QString errorText;
  TDownloader downloader(QString::fromStdString(AUrl), QString::fromStdString(AFileName));
  downloader.SetRetryTimeout(ARetryTimeout)
      ->SetRetryTickInterval(FRetryTickInterval)
      ->SetProgressInterval(FProgressInterval)
      ->SetErrorStr(&errorText)
      ->SetProgressCallback([&AProgress](TObject* Sender, std::int32_t ATotalSize, std::int32_t AReaded) {
        // The downloader reports itself only from its retry wait.
        std::optional<int> retrySecondsLeft;
        // With a timeout of 30 and an index of 12, 18 is passed on; any other sender leaves the
        // value empty.
        if (const auto* waiting = dynamic_cast<TDownloader*>(Sender))
          retrySecondsLeft = waiting->GetRetryTimeout() - waiting->GetRetryIndex();
        AProgress(ATotalSize, AReaded, retrySecondsLeft);
      });
  // The downloader dies with this call, so the pointer is cleared on return and on exception
  // alike; a later Cancel finds null and does nothing.
  FDownloader = &downloader;
  try {
    downloader.StartDownload();
  } catch (...) {
    FDownloader = nullptr;
    throw;
  }
  FDownloader = nullptr;
  return errorText.toStdString();
}

void TQtDownloadService::Cancel() {
  if (FDownloader) FDownloader->StopDownload();
}

void TQtDownloadService::Stop() {
  if (FDownloader) FDownloader->StopDownload();
}
