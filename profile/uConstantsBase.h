// Abstract process-wide constants object. The concrete class registers itself in
// ConstantsClass at start-up; GetInstance creates the single object from it.
#pragma once

#include <string>

class TConstantsBase {
 public:
  virtual ~TConstantsBase() = default;

  std::string GoogleAnalyticsTrackID() { return GetGoogleAnalyticsTrackID(); }
  std::string BaseManagerSiteUrl() { return GetBaseManagerSiteUrl(); }
  std::string ShortManagerName() { return GetShortManagerName(); }
  std::string DisplayProjectName() { return GetDisplayProjectName(); }
  std::string ProductCode() { return GetProductCode(); }

 protected:
  virtual std::string GetGoogleAnalyticsTrackID() = 0;
  virtual std::string GetBaseManagerSiteUrl() = 0;
  virtual std::string GetShortManagerName() = 0;
  virtual std::string GetDisplayProjectName() = 0;
  virtual std::string GetProductCode() = 0;
};

using TConstantsClass = TConstantsBase* (*)();

// Factory of the concrete constants class; null until a concrete class registers.
extern TConstantsClass ConstantsClass;

// The single constants object, created from ConstantsClass on the first call.
// Main thread only (its first call happens during form creation).
TConstantsBase* GetConstantsInstance();
