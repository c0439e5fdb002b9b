// The HTTP client that posts analytics hits: one blocking POST per call, with
// an empty application/x-www-form-urlencoded body and the given user agent.
// Never raises. Libcurl on Linux, WinInet on Windows.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct TPostResult {
  bool Ok = false;    // transferred and answered with a status from 200 to 299
  long Status = 0;    // 0 when no answer came
  std::string Body;   // the answer's body
  std::string Error;  // why it failed; empty when Ok
};

struct TAnalyticsTimeouts {
  // Together they bound one attempt, and so how long an orderly shutdown can wait.
  std::chrono::milliseconds Connect{10000};
  std::chrono::milliseconds Total{15000};
};

class IAnalyticsClient {
 public:
  virtual ~IAnalyticsClient() = default;
  virtual TPostResult PostEmptyForm(const std::string& AUrl) = 0;
};

// Makes the edition's client (analytics/curl: CreateCurlAnalyticsClient); the
// factory is installed at start-up and replaced by tests. CreateAnalyticsClient
// raises EInvalidOperation when none is installed.
using TAnalyticsClientFactory = std::unique_ptr<IAnalyticsClient> (*)(const std::string& AUserAgent,
                                                                      const TAnalyticsTimeouts& ATimeouts);
std::unique_ptr<IAnalyticsClient> CreateAnalyticsClient(const std::string& AUserAgent,
                                                        const TAnalyticsTimeouts& ATimeouts);
// Installs AFactory (null uninstalls); returns the previous one. Any thread.
TAnalyticsClientFactory SetAnalyticsClientFactory(TAnalyticsClientFactory AFactory);
