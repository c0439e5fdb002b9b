// The analytics tracker: turns reports into measurement-protocol hits carrying
// the product's identity and queues them on its send thread. Reporting only
// queues, from any thread, and never fails. The identity is read once, at
// creation; SetClientID belongs to start-up, before other threads report.
#pragma once

#include <QString>
#include <memory>

#include "analytics/uAnalyticsTracker.h"
#include "analytics/uSendThread.h"

// The product's identity as its sources give it, untrimmed.
struct TTrackerIdentity {
  QString TrackID;       // analytics property id
  QString VolumeSerial;  // seed of the default client id
  QString ProductCode;
  QString ShortManagerName;
  QString DisplayProjectName;
  QString VersionBuildText;  // "1.2.3 (Build: 4)"
  QString BaseManagerSiteUrl;
  QString VersionText;  // "1.2.3.4"
};

// Reads the identity from the constants service and the own executable, in the
// order the tracker's creation needs it. Main thread; the provider must be set.
TTrackerIdentity ReadTrackerIdentity();

struct TTrackerOptions {
  QString CollectionHost;  // host[:port]; empty: the product's collection host
  TSendThread::TOptions Send;
};

class TGoogleAnalyticTracker final : public TAnalyticsTracker {
 public:
  explicit TGoogleAnalyticTracker(const TTrackerIdentity& AIdentity, const TTrackerOptions& AOptions = {});
  // Stops the send thread (an attempt in flight finishes first); unsent hits are dropped.
  ~TGoogleAnalyticTracker() override;

  void SetClientID(const QString& AClientID) override;
  void SendEvent(TActionTypes AActionType, const QString& AEventLabel) override;
  void SendCrash(const QString& AMessage) override;
  void SendException(const QString& AMessage) override;
  bool WaitUntilSent(std::chrono::milliseconds ABudget) override;

 private:
  void QueueHit(THitType AHitType, TActionTypes AActionType, const QString& AEventLabel,
                const QString& AExceptionDescription, bool AIsExceptionFatal);

  QString FTrackID;
  QString FClientID;
  QString FAppID;
  QString FShortManagerName;
  QString FFullManagerNameAndVersion;
  QString FAppVersion;
  QString FAppWebUrl;
  QString FCollectionHost;
  std::unique_ptr<TSendThread> FSendThread;
};
