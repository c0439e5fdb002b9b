#include "analytics/uAnalyticsTracker.h"
#include "analytics/uSendThread.h"
#include "diagnostics/uLog.h"
#include "platform/Exception.h"

void TExceptionHandler::ReportTo(const std::function<TAnalyticsTracker*()>& ATracker,
                                 const std::exception& E) noexcept {
  try {
    // The class name only: the message may carry the user's paths or data.
    ATracker()->SendCrash(ExceptionClassName(E));
  } catch (...) {
    // The crash hook must not become a crash of its own; the report is lost.
  }
}

void TExceptionHandler::OnFatalFault(const std::string& AClassName, std::chrono::milliseconds ABudget) noexcept {
  try {
    // A fault before the first window would otherwise find sending held.
    ReleaseAnalyticsSending();
    TAnalyticsTracker* tracker = GetAnalyticsTracker();
    tracker->SendCrash(AClassName);
    tracker->WaitUntilSent(ABudget);
  } catch (...) {
    // The process is going anyway; the report is lost.
  }
}
