// The analytics tracker: turns reports into measurement-protocol hits carrying
// the product's identity and queues them on its send thread. Reporting only
// queues, from any thread, and never fails. The identity is read once, at
// creation; SetClientID belongs to start-up, before other threads report.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analytics/uAnalyticsTracker.h"
#include "analytics/uSendThread.h"

// The product's identity as its sources give it, untrimmed.
struct TTrackerIdentity {
  std::string TrackID;       // analytics property id
  std::string VolumeSerial;  // seed of the default client id
  std::string ProductCode;
  std::string ShortManagerName;
  std::string DisplayProjectName;
  std::string VersionBuildText;  // "1.2.3 (Build: 4)"
  std::string BaseManagerSiteUrl;
  std::string VersionText;  // "1.2.3.4"
  // Where VolumeSerial is empty: reads the seed once a hit needs the default
  // client id, which never happens when SetClientID comes first.
  std::function<std::string()> ReadVolumeSerial;
};

// Reads the identity from the constants service and the own executable, in
// the order the tracker's creation needs it, and names the system volume as
// the seed's source. Main thread; the provider must be set.
// (uTrackerIdentity.cpp: the one part that asks the system.)
TTrackerIdentity ReadTrackerIdentity();

struct TTrackerOptions {
  std::string CollectionHost;  // host[:port]; empty: the product's collection host
  TSendThread::TOptions Send;
};

class TGoogleAnalyticTracker final : public TAnalyticsTracker {
 public:
  explicit TGoogleAnalyticTracker(const TTrackerIdentity& AIdentity, const TTrackerOptions& AOptions = {});
  // Stops the send thread (an attempt in flight finishes first); unsent hits are dropped.
  ~TGoogleAnalyticTracker() override;

  void SetClientID(const std::string& AClientID) override;
  void SendEvent(TActionTypes AActionType, const std::string& AEventLabel) override;
  void SendCrash(const std::string& AMessage) override;
  void SendException(const std::string& AMessage) override;
  bool WaitUntilSent(std::chrono::milliseconds ABudget) override;

 private:
  void QueueHit(THitType AHitType, TActionTypes AActionType, const std::string& AEventLabel,
                const std::string& AExceptionDescription, bool AIsExceptionFatal);

  // The client id a new hit carries: the one set, else the default, made
  // from the volume serial by the first hit that needs it.
  std::string ClientID();

  std::string FTrackID;
  std::mutex FClientIDLock;
  std::optional<std::string> FClientID;
  std::string FVolumeSerial;
  std::function<std::string()> FReadVolumeSerial;
  std::string FAppID;
  std::string FShortManagerName;
  std::string FFullManagerNameAndVersion;
  std::string FAppVersion;
  std::string FAppWebUrl;
  std::string FCollectionHost;
  std::unique_ptr<TSendThread> FSendThread;
};
