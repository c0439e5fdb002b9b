// The product's wizard form: the base form's layout unchanged, answering the
// product hooks with this product's names and the build's product settings.
#pragma once

#include "wizard/uBaseMainForm.h"

class TfmMain : public TfmBaseMainForm {
  Q_OBJECT
 public:
  using TfmBaseMainForm::TfmBaseMainForm;

  QString GetAppShortName() override;
  QString GetAppCode() override;
  QString GetAppDisplayName() override;
  QString GetAppExeName() override;
  QString GetAppId() override;
  QString GetAppSiteUrl() override;
  QString GetAdsZoneUrl() override;
  std::string GetGoogleAnalyticsTrackID() override;
  QString InstallPackageUrl() override;
};
