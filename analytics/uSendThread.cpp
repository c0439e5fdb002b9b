#include "analytics/uSendThread.h"

namespace {
// Retries after the first attempt; seven attempts in all.
constexpr int kMaxRetries = 6;
}  // namespace

TSendThread::TSendThread() : TSendThread(TOptions{}) {}

TSendThread::TSendThread(const TOptions& AOptions)
    : FOptions(AOptions), Fhttp(QString::fromLatin1(UserAgent), AOptions.Timeouts) {
  Start(TThreadPriority::tpLower);
}

TSendThread::~TSendThread() { StopAndWait(); }

void TSendThread::AddHitBuilder(std::unique_ptr<THitBuilder> AHitBuilder) {
  if (!AHitBuilder) return;
  std::lock_guard lock(FQueueCS);
  FQueue.push_back(std::move(AHitBuilder));
}

void TSendThread::Execute() {
  while (!Terminated()) {
    CheckSuspended();
    if (FReportToSend) {
      if (FCountOfFailSend < kMaxRetries) {
        ++FCountOfFailSend;
        SendReport();
      } else {
        FReportToSend.reset();
        FCountOfFailSend = 0;
      }
      continue;
    }
    {
      std::lock_guard lock(FQueueCS);
      if (!FQueue.empty()) {
        FReportToSend = std::move(FQueue.front());
        FQueue.pop_front();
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
  const TPostResult answer = Fhttp.PostEmptyForm(FReportToSend->BuildUrl());
  FResponseHttp = answer.Body;
  if (!answer.Ok) FException = answer.Error;
  if (FException.isEmpty()) {
    FReportToSend.reset();
    FCountOfFailSend = 0;
  } else {
    Pause(FOptions.RetryPause);
  }
}
