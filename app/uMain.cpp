/*
 * Answers the wizard form's product hooks: the names are literals here, the id, addresses and
 * tracking id come from the build's ProductSettings.
 */
#include "app/uMain.h"

#include <ProductSettings.h>

std::string TfmMain::GetAppShortName() { return "Quayline mini-installer"; }
std::string TfmMain::GetAppCode() { return "quayline_tillwright"; }
std::string TfmMain::GetAppDisplayName() { return "Tillwright for Quayline"; }
std::string TfmMain::GetAppExeName() { return "Quayline_Manager.exe"; }
std::string TfmMain::GetAppId() { return ProductSettings::AppId; }
std::string TfmMain::GetAppSiteUrl() { return ProductSettings::SiteUrl; }
// The appended path brings its own slash, so AdsServerUrl must end without one.
std::string TfmMain::GetAdsZoneUrl() {
  return std::string(ProductSettings::AdsServerUrl) + "/www/delivery/afr.php?zoneid=43";
}
std::string TfmMain::GetGoogleAnalyticsTrackID() { return ProductSettings::AnalyticsTrackId; }
std::string TfmMain::InstallPackageUrl() { return ProductSettings::InstallPackageUrl; }
