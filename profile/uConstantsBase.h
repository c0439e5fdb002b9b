// Abstract process-wide constants object. The concrete class registers itself in
// ConstantsClass at start-up; GetInstance creates the single object from it.
#pragma once

#include <QString>

class TConstantsBase {
 public:
  virtual ~TConstantsBase() = default;

  QString GoogleAnalyticsTrackID() { return GetGoogleAnalyticsTrackID(); }
  QString BaseManagerSiteUrl() { return GetBaseManagerSiteUrl(); }
  QString ShortManagerName() { return GetShortManagerName(); }
  QString DisplayProjectName() { return GetDisplayProjectName(); }
  QString ProductCode() { return GetProductCode(); }

 protected:
  virtual QString GetGoogleAnalyticsTrackID() = 0;
  virtual QString GetBaseManagerSiteUrl() = 0;
  virtual QString GetShortManagerName() = 0;
  virtual QString GetDisplayProjectName() = 0;
  virtual QString GetProductCode() = 0;
};

using TConstantsClass = TConstantsBase* (*)();

// Factory of the concrete constants class; null until a concrete class registers.
extern TConstantsClass ConstantsClass;

// The single constants object, created from ConstantsClass on the first call.
// Main thread only (its first call happens during form creation).
TConstantsBase* GetConstantsInstance();
