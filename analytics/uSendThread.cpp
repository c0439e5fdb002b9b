#include "analytics/uSendThread.h"

TSendThread::TSendThread() : TSendThread(TOptions{}) {}

TSendThread::TSendThread(const TOptions& AOptions)
    : FOptions(AOptions), Fhttp(CreateAnalyticsClient(UserAgent, AOptions.Timeouts)) {
  Start(TThreadPriority::tpLower);
}

TSendThread::~TSendThread() { StopAndWait(); }

void TSendThread::AddHitBuilder(std::unique_ptr<THitBuilder> AHitBuilder) {
  if (!AHitBuilder) return;
  {
    std::lock_guard lock(FQueueCS);
    FQueue.push_back(std::move(AHitBuilder));
  }
  // A process may end soon after its last report: an idle thread must not sit
  // out the rest of its look interval before sending it.
  Wake();
}

bool TSendThread::WaitUntilIdle(std::chrono::milliseconds ABudget) {
  std::unique_lock lock(FQueueCS);
  return FDrained.wait_for(lock, ABudget, [this] { return FQueue.empty() && !FHitInHand; });
}

void TSendThread::Execute() {
  while (!Terminated()) {
    CheckSuspended();
    if (FReportToSend) {
      if (FCountOfFailSend < kAttempts - 1) {
        ++FCountOfFailSend;
        SendReport();
      } else {
        ReleaseReport();
      }
      continue;
    }
    {
      std::lock_guard lock(FQueueCS);
      if (!FQueue.empty()) {
        FReportToSend = std::move(FQueue.front());
        FQueue.pop_front();
        FHitInHand = true;
      }
    }
    if (FReportToSend) {
      SendReport();
    } else {
      SleepUnlessTerminated(FOptions.IdleInterval);
    }
  }
}

void TSendThread::SendReport() {
  FException.clear();
  const TPostResult answer = Fhttp->PostEmptyForm(FReportToSend->BuildUrl());
  FResponseHttp = answer.Body;
  // A failure is a failure even when the client gives no reason for it.
  if (!answer.Ok) FException = answer.Error.empty() ? "The hit was not accepted" : answer.Error;
  if (FException.empty()) {
    ReleaseReport();
  } else {
    Pause(FOptions.RetryPause);
  }
}

void TSendThread::ReleaseReport() {
  FReportToSend.reset();
  FCountOfFailSend = 0;
  std::lock_guard lock(FQueueCS);
  FHitInHand = false;
  if (FQueue.empty()) FDrained.notify_all();
}
