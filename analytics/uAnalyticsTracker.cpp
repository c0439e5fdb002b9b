#include "analytics/uAnalyticsTracker.h"

namespace {
std::unique_ptr<TAnalyticsTracker>& Instance() {
  static std::unique_ptr<TAnalyticsTracker> instance;
  return instance;
}
}  // namespace

TAnalyticsTracker* GetAnalyticsTracker() {
  auto& instance = Instance();
  if (!instance) instance = CreateGoogleAnalyticTracker();
  return instance.get();
}

void SetAnalyticsTracker(std::unique_ptr<TAnalyticsTracker> tracker) { Instance() = std::move(tracker); }
