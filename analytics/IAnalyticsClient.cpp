/*
 * Holds the process-wide client factory in one atomic pointer, which creation reads and
 * installation swaps.
 */
#include "analytics/IAnalyticsClient.h"

#include <atomic>

#include "platform/Exception.h"

namespace {
std::atomic<TAnalyticsClientFactory> gFactory{nullptr};
}  // namespace

std::unique_ptr<IAnalyticsClient> CreateAnalyticsClient(const std::string& AUserAgent,
                                                        const TAnalyticsTimeouts& ATimeouts) {
  // Loaded once, so the null test and the call use the same pointer even during a swap.
  const TAnalyticsClientFactory factory = gFactory.load();
  if (!factory) throw EInvalidOperation("No analytics client is installed");
  return factory(AUserAgent, ATimeouts);
}

TAnalyticsClientFactory SetAnalyticsClientFactory(TAnalyticsClientFactory AFactory) {
  return gFactory.exchange(AFactory);
}
