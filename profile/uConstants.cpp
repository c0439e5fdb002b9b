/*
 * Connects the product's constants to the shared constants service. A factory for TConstants is
 * registered at static initialization, GetInstance returns the service's instance as that type,
 * and each getter forwards to the provider, which must be set before the first read.
 */
#include "profile/uConstants.h"

#include "platform/Exception.h"

namespace {
// Registered before main() runs, so the class is known before any constant is read.
const bool registered = [] {
  ConstantsClass = []() -> TConstantsBase* { return new TConstants; };
  return true;
}();
}  // namespace

TConstants* TConstants::GetInstance() {
  (void)registered;
  // The unchecked cast is valid only while the instance is a TConstants, as the factory registered
  // above creates.
  return static_cast<TConstants*>(GetConstantsInstance());
}

// The getters all pass through here, so a read that comes too early throws instead of using a null
// provider.
IConstInterface& TConstants::Provider() {
  if (!FConstInterface) throw EInvalidOperation("constants read before the provider was set");
  return *FConstInterface;
}

std::string TConstants::GetGoogleAnalyticsTrackID() { return Provider().GetGoogleAnalyticsTrackID(); }
std::string TConstants::GetBaseManagerSiteUrl() { return Provider().GetBaseManagerSiteUrl(); }
std::string TConstants::GetShortManagerName() { return Provider().GetShortManagerName(); }
std::string TConstants::GetDisplayProjectName() { return Provider().GetDisplayProjectName(); }
std::string TConstants::GetProductCode() { return Provider().GetProductCode(); }
