// The product's hooks on the Qt form, which the Linux program shows until it
// moves onto the portable TfmMain (uMain.h); the same values.
#pragma once

#include "wizard/uBaseMainForm.h"

class TfmQtMain : public TfmBaseMainForm {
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
