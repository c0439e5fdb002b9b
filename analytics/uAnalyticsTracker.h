// The reporting surface of the single analytics tracker. Reporting only queues:
// no call waits on the network or reports a failure. Callable from any thread
// once the tracker exists (its first use is on the main thread at start-up).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "analytics/uHitTypes.h"

class TAnalyticsTracker {
 public:
  virtual ~TAnalyticsTracker() = default;
  virtual void SetClientID(const std::string& AClientID) = 0;
  virtual void SendEvent(TActionTypes AActionType, const std::string& AEventLabel) = 0;
  virtual void SendCrash(const std::string& AMessage) = 0;
  virtual void SendException(const std::string& AMessage) = 0;
  // Gives the hits reported so far at most ABudget to leave; true when none is
  // left. A tracker that keeps no queue has nothing to wait for.
  virtual bool WaitUntilSent(std::chrono::milliseconds /*ABudget*/) { return true; }
};

// The single tracker, created on the first call (reads the product constants,
// the own executable's version and the system volume's serial).
TAnalyticsTracker* GetAnalyticsTracker();

// Replaces the single tracker, e.g. with a recording double in tests, and hands
// back the one it replaces. Passing null lets the next GetAnalyticsTracker
// create the real one again.
std::unique_ptr<TAnalyticsTracker> SetAnalyticsTracker(std::unique_ptr<TAnalyticsTracker> tracker);

// Creates the real Google Analytics tracker (uGoogleAnalytics).
std::unique_ptr<TAnalyticsTracker> CreateGoogleAnalyticTracker();
