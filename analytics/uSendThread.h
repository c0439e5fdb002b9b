// The analytics send thread: posts queued hits one at a time, in queue order.
// A hit gets one attempt and up to six retries, each failed attempt followed by
// a pause; then it is dropped and the next one taken. AddHitBuilder may be called
// from any thread, only appends under FQueueCS and wakes an idle thread; the lock
// is never held during a request or a pause. Destruction lets an attempt in
// flight (and its pause) finish, then drops whatever is unsent. Hits are posted
// through the installed analytics client (IAnalyticsClient.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "analytics/IAnalyticsClient.h"
#include "analytics/uCommonThread.h"
#include "analytics/uHitBuilder.h"

// While held, every send thread keeps queueing hits but sends none, nor loads
// anything to send them with: the first request loads the HTTP stack, which the
// start of the program, until its first window shows, can do without. Release
// wakes the threads that have hits waiting. Any thread.
void HoldAnalyticsSending();
void ReleaseAnalyticsSending();
bool AnalyticsSendingHeld();

class TSendThread final : public TAdvThread {
 public:
  struct TOptions {
    // How often an idle thread looks at its queue; a queued hit wakes it sooner.
    std::chrono::milliseconds IdleInterval{1000};
    std::chrono::milliseconds RetryPause{5000};
    TAnalyticsTimeouts Timeouts;
  };

  // Attempts a hit gets before it is dropped: the first and six retries.
  static constexpr int kAttempts = 7;

  static constexpr const char* UserAgent =
      "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.103 "
      "Safari/537.36";

  // Makes its client with the installed factory (which raises
  // EInvalidOperation when none is installed), then starts running at once,
  // one priority step below normal.
  TSendThread();
  explicit TSendThread(const TOptions& AOptions);
  ~TSendThread() override;

  void AddHitBuilder(std::unique_ptr<THitBuilder> AHitBuilder);

  // Waits at most ABudget until every hit queued so far has been sent or
  // given up; true when none is left. Ends a hold (below): whoever waits for
  // the hits wants them to leave. Any thread but the send thread itself.
  bool WaitUntilIdle(std::chrono::milliseconds ABudget);

 protected:
  void Execute() override;

 private:
  void SendReport();
  void ReleaseReport();

  const TOptions FOptions;
  std::unique_ptr<IAnalyticsClient> Fhttp;
  std::string FResponseHttp;
  std::string FException;
  int FCountOfFailSend = 0;
  std::deque<std::unique_ptr<THitBuilder>> FQueue;
  std::mutex FQueueCS;
  std::unique_ptr<THitBuilder> FReportToSend;
  // Under FQueueCS: whether a hit is in hand, for those who wait for the
  // queue to drain (FReportToSend itself belongs to the send thread).
  bool FHitInHand = false;
  std::condition_variable FDrained;
};
