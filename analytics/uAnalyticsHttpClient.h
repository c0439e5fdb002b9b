// The HTTP client that posts analytics hits: one libcurl easy handle per
// request, HTTP/1.1, no connection reuse, redirects not followed. Blocking; use
// it from one thread at a time (the send thread). Never raises.
#pragma once

#include <QString>
#include <chrono>

struct TPostResult {
  bool Ok = false;  // transferred and answered with a status from 200 to 299
  long Status = 0;  // 0 when no answer came
  QString Body;     // the answer's body
  QString Error;    // why it failed; empty when Ok
};

class TAnalyticsHttpClient {
 public:
  struct TTimeouts {
    // Together they bound one attempt, and so how long an orderly shutdown can wait.
    std::chrono::milliseconds Connect{10000};
    std::chrono::milliseconds Total{15000};
  };

  explicit TAnalyticsHttpClient(QString AUserAgent);
  TAnalyticsHttpClient(QString AUserAgent, TTimeouts ATimeouts);

  // POST to AUrl with an empty application/x-www-form-urlencoded body.
  TPostResult PostEmptyForm(const QString& AUrl) const;

 private:
  QString FUserAgent;
  TTimeouts FTimeouts;
};
