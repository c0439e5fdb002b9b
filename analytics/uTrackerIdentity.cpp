/*
 * Gathers the product's constants and the program's version texts into one identity record and
 * makes the Google Analytics tracker from it.
 */
#include "analytics/uGoogleAnalytics.h"
#include "diagnostics/uLog.h"
#include "profile/uConstants.h"

TTrackerIdentity ReadTrackerIdentity() {
  TConstants* constants = TConstants::GetInstance();
  TTrackerIdentity identity;
  identity.TrackID = constants->GoogleAnalyticsTrackID();
  // Stores the function's address, not its result, so filling the record does not itself read the
  // volume serial.
  identity.ReadVolumeSerial = &GetSystemVolumeSerial;
  identity.ProductCode = constants->ProductCode();
  identity.ShortManagerName = constants->ShortManagerName();
  identity.DisplayProjectName = constants->DisplayProjectName();
  identity.VersionBuildText = GetFileVersionText(std::string(), true);
  identity.BaseManagerSiteUrl = constants->BaseManagerSiteUrl();
  identity.VersionText = GetFileVersionText(std::string(), false);
  return identity;
}

std::unique_ptr<TAnalyticsTracker> CreateGoogleAnalyticTracker() {
  return std::make_unique<TGoogleAnalyticTracker>(ReadTrackerIdentity());
}
