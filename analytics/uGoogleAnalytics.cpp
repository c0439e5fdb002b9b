#include "analytics/uGoogleAnalytics.h"

#include "ProductSettings.h"
#include "platform/Crypto.h"
#include "platform/Text.h"

namespace {

// The serial is hexadecimal digits: its bytes are the same in any code page.
std::string DefaultClientID(const std::string& AVolumeSerial) { return HexLower(Md5Digest(AVolumeSerial)); }

}  // namespace

TGoogleAnalyticTracker::TGoogleAnalyticTracker(const TTrackerIdentity& AIdentity, const TTrackerOptions& AOptions)
    : FTrackID(TrimText(AIdentity.TrackID)),
      FVolumeSerial(AIdentity.VolumeSerial),
      FReadVolumeSerial(AIdentity.ReadVolumeSerial),
      FAppID(TrimText(AIdentity.ProductCode)),
      FShortManagerName(TrimText(AIdentity.ShortManagerName)),
      FFullManagerNameAndVersion(TrimText(AIdentity.DisplayProjectName + " [ver. " + AIdentity.VersionBuildText + "]")),
      FAppVersion(AIdentity.VersionText),
      FAppWebUrl(TrimText(AIdentity.BaseManagerSiteUrl)),
      FCollectionHost(AOptions.CollectionHost.empty() ? ProductSettings::AnalyticsHost : AOptions.CollectionHost),
      FSendThread(std::make_unique<TSendThread>(AOptions.Send)) {}

TGoogleAnalyticTracker::~TGoogleAnalyticTracker() = default;

void TGoogleAnalyticTracker::SetClientID(const std::string& AClientID) {
  const std::lock_guard lock(FClientIDLock);
  FClientID = AClientID;
}

std::string TGoogleAnalyticTracker::ClientID() {
  const std::lock_guard lock(FClientIDLock);
  // The wizard sets its own id at once, so asking the system volume for a
  // default at creation was work thrown away on the way to the first window.
  if (!FClientID) {
    if (FVolumeSerial.empty() && FReadVolumeSerial) FVolumeSerial = FReadVolumeSerial();
    FClientID = DefaultClientID(FVolumeSerial);
  }
  return *FClientID;
}

void TGoogleAnalyticTracker::SendEvent(TActionTypes AActionType, const std::string& AEventLabel) {
  QueueHit(htEvent, AActionType, AEventLabel, std::string(), false);
}

void TGoogleAnalyticTracker::SendCrash(const std::string& AMessage) {
  QueueHit(htException, atException, std::string(), AMessage, true);
}

void TGoogleAnalyticTracker::SendException(const std::string& AMessage) {
  QueueHit(htException, atException, std::string(), AMessage, false);
}

bool TGoogleAnalyticTracker::WaitUntilSent(std::chrono::milliseconds ABudget) {
  return FSendThread->WaitUntilIdle(ABudget);
}

void TGoogleAnalyticTracker::QueueHit(THitType AHitType, TActionTypes AActionType, const std::string& AEventLabel,
                                      const std::string& AExceptionDescription, bool AIsExceptionFatal) {
  if (FTrackID.empty()) return;
  // The client id is copied now: a later SetClientID leaves queued hits as they are.
  auto hit = std::make_unique<THitBuilder>(FTrackID, ClientID(), FCollectionHost);
  hit->SetHitType(AHitType)
      .SetApplicationID(FAppID)
      .SetApplicationName(FFullManagerNameAndVersion)
      .SetApplicationVersion(FAppVersion);
  if (AHitType == htEvent) {
    hit->SetEventCategory(FFullManagerNameAndVersion).SetEventAction(AActionType).SetEventLabel(AEventLabel);
  } else if (AHitType == htException) {
    // The action stays at its default, so exception hits carry neither ea nor sc.
    hit->SetExceptionDescription(AExceptionDescription).SetIsExceptionFatal(AIsExceptionFatal);
  }
  FSendThread->AddHitBuilder(std::move(hit));
}
