// The product's wizard form: the portable form's layout unchanged, answering
// the product hooks with this product's names and the build's product settings.
#pragma once

#include "wizard/uWizardForm.h"

class TfmMain : public TWizardForm {
 public:
  using TWizardForm::TWizardForm;

  std::string GetAppShortName() override;
  std::string GetAppCode() override;
  std::string GetAppDisplayName() override;
  std::string GetAppExeName() override;
  std::string GetAppId() override;
  std::string GetAppSiteUrl() override;
  std::string GetAdsZoneUrl() override;
  std::string GetGoogleAnalyticsTrackID() override;
  std::string InstallPackageUrl() override;
};
