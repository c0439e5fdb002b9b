// PLACEHOLDER until the analytics tracker lands: lets other modules link.
#include "analytics/uAnalyticsTracker.h"

namespace {
class TPendingTracker : public TAnalyticsTracker {
  void SetClientID(const QString&) override {}
  void SendEvent(TActionTypes, const QString&) override {}
  void SendCrash(const QString&) override {}
  void SendException(const QString&) override {}
};
}  // namespace

std::unique_ptr<TAnalyticsTracker> CreateGoogleAnalyticTracker() { return std::make_unique<TPendingTracker>(); }
