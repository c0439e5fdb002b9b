// The analytics send thread: posts queued hits one at a time, in queue order.
// A hit gets one attempt and up to six retries, each failed attempt followed by
// a pause; then it is dropped and the next one taken. AddHitBuilder may be called
// from any thread and only appends under FQueueCS; the lock is never held during
// a request or a pause. Destruction lets an attempt in flight (and its pause)
// finish, then drops whatever is unsent.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

#include "analytics/uAnalyticsHttpClient.h"
#include "analytics/uCommonThread.h"
#include "analytics/uHitBuilder.h"

class TSendThread final : public TAdvThread {
 public:
  struct TOptions {
    std::chrono::milliseconds IdleInterval{1000};
    std::chrono::milliseconds RetryPause{5000};
    TAnalyticsHttpClient::TTimeouts Timeouts;
  };

  static constexpr const char* UserAgent =
      "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.103 "
      "Safari/537.36";

  // Starts running at once, one priority step below normal.
  TSendThread();
  explicit TSendThread(const TOptions& AOptions);
  ~TSendThread() override;

  void AddHitBuilder(std::unique_ptr<THitBuilder> AHitBuilder);

 protected:
  void Execute() override;

 private:
  void SendReport();

  const TOptions FOptions;
  TAnalyticsHttpClient Fhttp;
  QString FResponseHttp;
  QString FException;
  int FCountOfFailSend = 0;
  std::deque<std::unique_ptr<THitBuilder>> FQueue;
  std::mutex FQueueCS;
  std::unique_ptr<THitBuilder> FReportToSend;
};
