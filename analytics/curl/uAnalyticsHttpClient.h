// The Linux edition's analytics client: one libcurl easy handle per request,
// HTTP/1.1, no connection reuse, redirects not followed. Blocking; use it from
// one thread at a time (the send thread). Never raises but std::bad_alloc.
#pragma once

#include <memory>
#include <string>

#include "analytics/IAnalyticsClient.h"

class TAnalyticsHttpClient final : public IAnalyticsClient {
 public:
  explicit TAnalyticsHttpClient(std::string AUserAgent, TAnalyticsTimeouts ATimeouts = {});

  // POST to AUrl with an empty application/x-www-form-urlencoded body.
  TPostResult PostEmptyForm(const std::string& AUrl) override;

 private:
  std::string FUserAgent;
  TAnalyticsTimeouts FTimeouts;
};

// The factory to install with SetAnalyticsClientFactory at start-up.
std::unique_ptr<IAnalyticsClient> CreateCurlAnalyticsClient(const std::string& AUserAgent,
                                                            const TAnalyticsTimeouts& ATimeouts);
