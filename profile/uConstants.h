// The product's constants object: holds no values, forwards every read to the
// provider the wizard form sets as ConstInterface. Reading before that is a bug.
#pragma once

#include "profile/IConstInterface.h"
#include "profile/uConstantsBase.h"

class TConstants : public TConstantsBase {
 public:
  static TConstants* GetInstance();

  void SetConstInterface(IConstInterface* provider) { FConstInterface = provider; }

 protected:
  QString GetGoogleAnalyticsTrackID() override;
  QString GetBaseManagerSiteUrl() override;
  QString GetShortManagerName() override;
  QString GetDisplayProjectName() override;
  QString GetProductCode() override;

 private:
  IConstInterface& Provider();
  IConstInterface* FConstInterface = nullptr;
};
