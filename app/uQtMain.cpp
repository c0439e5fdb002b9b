/*
 * Answers the Qt form's product hooks with the values uMain.cpp gives, as QString; a literal
 * changed in one file must be changed in the other too.
 */
#include "app/uQtMain.h"

#include "ProductSettings.h"

QString TfmQtMain::GetAppShortName() { return QStringLiteral("Quayline mini-installer"); }
QString TfmQtMain::GetAppCode() { return QStringLiteral("quayline_tillwright"); }
QString TfmQtMain::GetAppDisplayName() { return QStringLiteral("Tillwright for Quayline"); }
QString TfmQtMain::GetAppExeName() { return QStringLiteral("Quayline_Manager.exe"); }
QString TfmQtMain::GetAppId() { return QString::fromUtf8(ProductSettings::AppId); }
QString TfmQtMain::GetAppSiteUrl() { return QString::fromUtf8(ProductSettings::SiteUrl); }
QString TfmQtMain::GetAdsZoneUrl() {
  return QString::fromUtf8(ProductSettings::AdsServerUrl) + QStringLiteral("/www/delivery/afr.php?zoneid=43");
}
// Unlike the hooks around it, this one returns the setting as a std::string, with no conversion to
// QString.
std::string TfmQtMain::GetGoogleAnalyticsTrackID() { return ProductSettings::AnalyticsTrackId; }
QString TfmQtMain::InstallPackageUrl() { return QString::fromUtf8(ProductSettings::InstallPackageUrl); }
