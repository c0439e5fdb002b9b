// The package download as the form sees it: one blocking run at a time on the
// UI thread, with progress reports, a retry window and a way to stop it. The
// edition's downloader sits behind it; tests give a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A progress report: bytes of the announced size, and the seconds left of the
// retry wait when the downloader itself reports while waiting to retry.
using TDownloadProgress =
    std::function<void(std::int32_t ATotalSize, std::int32_t AReaded, std::optional<int> ARetrySecondsLeft)>;

class IDownloadService {
 public:
  virtual ~IDownloadService() = default;
  // UI thread. Downloads AUrl into AFileName, retrying failures for
  // ARetryTimeout seconds, and returns once the download has ended, handling
  // messages meanwhile (AProgress runs inside that wait). The error text is
  // empty after a success or a cancel.
  virtual std::string Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                               const TDownloadProgress& AProgress) = 0;
  // From inside Download's wait: the user confirmed a cancel the download was
  // handed; it ends at once.
  virtual void Cancel() = 0;
  // From inside Download's wait: the window closes; the download ends.
  virtual void Stop() = 0;
};
