/*
 * Owns the single tracker in a function-local static that is filled on demand and can be swapped
 * out.
 */
#include "analytics/uAnalyticsTracker.h"

#include <utility>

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

// Pointers handed out earlier dangle once the caller drops the returned tracker.
std::unique_ptr<TAnalyticsTracker> SetAnalyticsTracker(std::unique_ptr<TAnalyticsTracker> tracker) {
  return std::exchange(Instance(), std::move(tracker));
}
