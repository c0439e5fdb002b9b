#include "analytics/uSendThread.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The hold and the live send threads it has to wake when it ends.
std::mutex gHoldLock;
bool gHeld = false;
std::vector<TSendThread*> gSendThreads;

}  // namespace

bool AnalyticsSendingHeld() {
  const std::lock_guard lock(gHoldLock);
  return gHeld;
}

void HoldAnalyticsSending() {
  const std::lock_guard lock(gHoldLock);
  gHeld = true;
}

void ReleaseAnalyticsSending() {
  const std::lock_guard lock(gHoldLock);
  if (!std::exchange(gHeld, false)) return;
  for (TSendThread* thread : gSendThreads) thread->Wake();
}

TSendThread::TSendThread() : TSendThread(TOptions{}) {}

TSendThread::TSendThread(const TOptions& AOptions)
    : FOptions(AOptions), Fhttp(CreateAnalyticsClient(UserAgent, AOptions.Timeouts)) {
  {
    const std::lock_guard lock(gHoldLock);
    gSendThreads.push_back(this);
  }
  Start(TThreadPriority::tpLower);
}

TSendThread::~TSendThread() {
  {
    const std::lock_guard lock(gHoldLock);
    gSendThreads.erase(std::find(gSendThreads.begin(), gSendThreads.end(), this));
  }
  StopAndWait();
}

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
  ReleaseAnalyticsSending();
  std::unique_lock lock(FQueueCS);
  return FDrained.wait_for(lock, ABudget, [this] { return FQueue.empty() && !FHitInHand; });
}

void TSendThread::Execute() {
  while (!Terminated()) {
    CheckSuspended();
    // A queued hit wakes the sleep; the release wakes it again.
    if (AnalyticsSendingHeld()) {
      SleepUnlessTerminated(FOptions.IdleInterval);
      continue;
    }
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
