#include "analytics/uGoogleAnalytics.h"

#include <QCryptographicHash>

#include "ProductSettings.h"
#include "diagnostics/uLog.h"
#include "platform/TextTrim.h"
#include "profile/uConstants.h"

namespace {

QString DefaultClientID(const QString& volumeSerial) {
  return QString::fromLatin1(QCryptographicHash::hash(volumeSerial.toLatin1(), QCryptographicHash::Md5).toHex());
}

}  // namespace

TTrackerIdentity ReadTrackerIdentity() {
  TConstants* constants = TConstants::GetInstance();
  TTrackerIdentity identity;
  identity.TrackID = constants->GoogleAnalyticsTrackID();
  identity.VolumeSerial = GetSystemVolumeSerial();
  identity.ProductCode = constants->ProductCode();
  identity.ShortManagerName = constants->ShortManagerName();
  identity.DisplayProjectName = constants->DisplayProjectName();
  identity.VersionBuildText = GetFileVersionText(QString(), true);
  identity.BaseManagerSiteUrl = constants->BaseManagerSiteUrl();
  identity.VersionText = GetFileVersionText(QString(), false);
  return identity;
}

TGoogleAnalyticTracker::TGoogleAnalyticTracker(const TTrackerIdentity& AIdentity, const TTrackerOptions& AOptions)
    : FTrackID(TrimText(AIdentity.TrackID)),
      FClientID(DefaultClientID(AIdentity.VolumeSerial)),
      FAppID(TrimText(AIdentity.ProductCode)),
      FShortManagerName(TrimText(AIdentity.ShortManagerName)),
      FFullManagerNameAndVersion(
          TrimText(AIdentity.DisplayProjectName + QStringLiteral(" [ver. ") + AIdentity.VersionBuildText + "]")),
      FAppVersion(AIdentity.VersionText),
      FAppWebUrl(TrimText(AIdentity.BaseManagerSiteUrl)),
      FCollectionHost(AOptions.CollectionHost.isEmpty() ? QString::fromUtf8(ProductSettings::AnalyticsHost)
                                                        : AOptions.CollectionHost),
      FSendThread(std::make_unique<TSendThread>(AOptions.Send)) {}

TGoogleAnalyticTracker::~TGoogleAnalyticTracker() = default;

void TGoogleAnalyticTracker::SetClientID(const QString& AClientID) { FClientID = AClientID; }

void TGoogleAnalyticTracker::SendEvent(TActionTypes AActionType, const QString& AEventLabel) {
  QueueHit(htEvent, AActionType, AEventLabel, QString(), false);
}

void TGoogleAnalyticTracker::SendCrash(const QString& AMessage) {
  QueueHit(htException, atException, QString(), AMessage, true);
}

void TGoogleAnalyticTracker::SendException(const QString& AMessage) {
  QueueHit(htException, atException, QString(), AMessage, false);
}

bool TGoogleAnalyticTracker::WaitUntilSent(std::chrono::milliseconds ABudget) {
  return FSendThread->WaitUntilIdle(ABudget);
}

void TGoogleAnalyticTracker::QueueHit(THitType AHitType, TActionTypes AActionType, const QString& AEventLabel,
                                      const QString& AExceptionDescription, bool AIsExceptionFatal) {
  if (FTrackID.isEmpty()) return;
  // The client id is copied now: a later SetClientID leaves queued hits as they are.
  auto hit = std::make_unique<THitBuilder>(FTrackID, FClientID, FCollectionHost);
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

std::unique_ptr<TAnalyticsTracker> CreateGoogleAnalyticTracker() {
  return std::make_unique<TGoogleAnalyticTracker>(ReadTrackerIdentity());
}
