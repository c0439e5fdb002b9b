#include "analytics/uAnalyticsTracker.h"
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
