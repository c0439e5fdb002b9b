#include "profile/uConstants.h"

#include <stdexcept>

namespace {
// Registered before main() runs, so the class is known before any constant is read.
const bool registered = [] {
  ConstantsClass = []() -> TConstantsBase* { return new TConstants; };
  return true;
}();
}  // namespace

TConstants* TConstants::GetInstance() {
  (void)registered;
  return static_cast<TConstants*>(GetConstantsInstance());
}

IConstInterface& TConstants::Provider() {
  if (!FConstInterface) throw std::logic_error("constants read before the provider was set");
  return *FConstInterface;
}

QString TConstants::GetGoogleAnalyticsTrackID() { return Provider().GetGoogleAnalyticsTrackID(); }
QString TConstants::GetBaseManagerSiteUrl() { return Provider().GetBaseManagerSiteUrl(); }
QString TConstants::GetShortManagerName() { return Provider().GetShortManagerName(); }
QString TConstants::GetDisplayProjectName() { return Provider().GetDisplayProjectName(); }
QString TConstants::GetProductCode() { return Provider().GetProductCode(); }
