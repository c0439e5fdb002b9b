// Helpers shared by the transfer suites: waiting on a condition while the UI
// thread keeps handling events, an analytics double that records reports and
// a scripted credentials prompt, a scoped environment variable.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "analytics/uAnalyticsTracker.h"
#include "transfer/curl/ICredentialsPrompt.h"
#include "transfer/uWinInetRequest.h"

namespace transfer_test {

// Handles events (deferred deletes included) until pred holds or time runs out.
inline bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QElapsedTimer clock;
  clock.start();
  while (!pred()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Handles events for a while, so queued clean-up (released workers) happens.
inline void PumpEvents(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (clock.elapsed() < duration.count());
}

class RecordingTracker : public TAnalyticsTracker {
 public:
  void SetClientID(const std::string&) override {}
  void SendEvent(TActionTypes, const std::string&) override {}
  void SendCrash(const std::string&) override {}
  void SendException(const std::string& AMessage) override {
    std::lock_guard lock(FLock);
    FExceptions << QString::fromStdString(AMessage);
  }
  QStringList Exceptions() const {
    std::lock_guard lock(FLock);
    return FExceptions;
  }

 private:
  mutable std::mutex FLock;
  QStringList FExceptions;
};

// Installs a fresh recording tracker for the lifetime of a test.
class TrackerScope {
 public:
  TrackerScope() {
    auto tracker = std::make_unique<RecordingTracker>();
    FTracker = tracker.get();
    SetAnalyticsTracker(std::move(tracker));
  }
  ~TrackerScope() { SetAnalyticsTracker(nullptr); }
  RecordingTracker& operator*() const { return *FTracker; }
  RecordingTracker* operator->() const { return FTracker; }

 private:
  RecordingTracker* FTracker;
};

// Answers credential questions from a script, recording each challenge's
// status; past the script it stops asking.
class ScriptedPrompt : public ICredentialsPrompt {
 public:
  struct Answer {
    bool SendAgain;
    const char* User;
    const char* Password;
  };
  explicit ScriptedPrompt(std::vector<Answer> answers) : FAnswers(std::move(answers)) {}
  bool AskCredentials(int Status, const std::string&, std::string& User, std::string& Password) override {
    Statuses.push_back(Status);
    if (Statuses.size() > FAnswers.size()) return false;
    const Answer& a = FAnswers[Statuses.size() - 1];
    User = a.User;
    Password = a.Password;
    return a.SendAgain;
  }
  std::vector<int> Statuses;

 private:
  std::vector<Answer> FAnswers;
};

// Sets a variable for one test and puts back what was there.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    FHad = std::getenv(name) != nullptr;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

}  // namespace transfer_test

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
