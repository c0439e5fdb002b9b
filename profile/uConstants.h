// The product's constants object: holds no values, forwards every read to the
// provider the wizard form sets as ConstInterface. Reading before that is a bug.
#pragma once

#include "profile/IConstInterface.h"
#include "profile/uConstantsBase.h"

class TConstants : public TConstantsBase {
 public:
  static TConstants* GetInstance();

  void SetConstInterface(IConstInterface* provider) { FConstInterface = provider; }
  IConstInterface* ConstInterface() const { return FConstInterface; }

 protected:
  std::string GetGoogleAnalyticsTrackID() override;
  std::string GetBaseManagerSiteUrl() override;
  std::string GetShortManagerName() override;
  std::string GetDisplayProjectName() override;
  std::string GetProductCode() override;

 private:
  IConstInterface& Provider();
  IConstInterface* FConstInterface = nullptr;
};
