#include "app/uMain.h"

#include "ProductSettings.h"

QString TfmMain::GetAppShortName() { return QStringLiteral("Quayline mini-installer"); }
QString TfmMain::GetAppCode() { return QStringLiteral("quayline_tillwright"); }
QString TfmMain::GetAppDisplayName() { return QStringLiteral("Tillwright for Quayline"); }
QString TfmMain::GetAppExeName() { return QStringLiteral("Quayline_Manager.exe"); }
QString TfmMain::GetAppId() { return QString::fromUtf8(ProductSettings::AppId); }
QString TfmMain::GetAppSiteUrl() { return QString::fromUtf8(ProductSettings::SiteUrl); }
QString TfmMain::GetAdsZoneUrl() {
  return QString::fromUtf8(ProductSettings::AdsServerUrl) + QStringLiteral("/www/delivery/afr.php?zoneid=43");
}
std::string TfmMain::GetGoogleAnalyticsTrackID() { return ProductSettings::AnalyticsTrackId; }
QString TfmMain::InstallPackageUrl() { return QString::fromUtf8(ProductSettings::InstallPackageUrl); }
