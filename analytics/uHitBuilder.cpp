/*
 * Collects the fields of one hit through chained setters and renders them as a single URL. The
 * setters only store, so their order does not matter and a later call replaces the earlier value.
 * BuildUrl picks the parameters that fit the hit type, takes the wire text of the two enumerations
 * from switch helpers, joins everything raw and passes the finished string through EncodeHitUrl.
 */
#include "analytics/uHitBuilder.h"

#include "ProductSettings.h"
#include "analytics/uHitUrlEncoder.h"

THitBuilder::THitBuilder(const std::string& ATrackID, const std::string& AClientID)
    : THitBuilder(ATrackID, AClientID, ProductSettings::AnalyticsHost) {}

THitBuilder::THitBuilder(const std::string& ATrackID, const std::string& AClientID, const std::string& ACollectionHost)
    : FTrackID(ATrackID), FClientID(AClientID), FCollectionHost(ACollectionHost) {}

THitBuilder& THitBuilder::SetHitType(THitType AHitType) {
  FHitType = AHitType;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationID(const std::string& AApplicationID) {
  FApplicationID = AApplicationID;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationName(const std::string& AApplicationName) {
  FApplicationName = AApplicationName;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationVersion(const std::string& AApplicationVersion) {
  FApplicationVersion = AApplicationVersion;
  return *this;
}

THitBuilder& THitBuilder::SetEventCategory(const std::string& AEventCategory) {
  FEventCategory = AEventCategory;
  return *this;
}

THitBuilder& THitBuilder::SetEventAction(TActionTypes AEventAction) {
  FEventAction = AEventAction;
  return *this;
}

THitBuilder& THitBuilder::SetEventLabel(const std::string& AEventLabel) {
  FEventLabel = AEventLabel;
  return *this;
}

THitBuilder& THitBuilder::SetEventValue(std::int32_t AEventValue) {
  FEventValue = AEventValue;
  return *this;
}

THitBuilder& THitBuilder::SetExceptionDescription(const std::string& AExceptionDescription) {
  FExceptionDescription = AExceptionDescription;
  return *this;
}

// Held as 0 or 1 so that std::to_string can print it straight into exf.
THitBuilder& THitBuilder::SetIsExceptionFatal(bool AIsExceptionFatal) {
  FIsExceptionFatal = AIsExceptionFatal ? 1 : 0;
  return *this;
}

std::string THitBuilder::GetHitTypeName() const {
  switch (FHitType) {
    case htPageview:
      return "pageview";
    case htScreenView:
      return "screenview";
    case htEvent:
      return "event";
    case htTransaction:
      return "transaction";
    case htItem:
      return "item";
    case htSocial:
      return "social";
    case htException:
      return "exception";
    case htTiming:
      return "timing";
  }
  // Reached only by a value outside the enumeration; the parameter then goes out empty, as "&t=".
  return {};
}

// These strings are sent as ea, so changing one changes the reported action even though the
// enumerator stays the same.
std::string THitBuilder::GetEventActionName() const {
  switch (FEventAction) {
    case atOpen:
      return "atOpen";
    case atClose:
      return "atClose";
    case atStartApp:
      return "atStartApp";
    case atCloseApp:
      return "atCloseApp";
    case atDBVersion:
      return "atDBVersion";
    case atDBConnection:
      return "atDBConnection";
    case atAppState:
      return "atAppState";
    case atException:
      return "atException";
    case atModule:
      return "atModule";
    case atCount:
      return "atCount";
    case atMiniInstaller:
      return "atMiniInstaller";
  }
  return {};
}

std::string THitBuilder::BuildUrl() const {
  // Values go in raw: encoding the assembled URL once keeps "&", "=", "/" and
  // friends inside a value as they are, which the collection side expects.
  std::string url = "http://" + FCollectionHost + "/collect?" + "v=1";
  url += "&tid=" + FTrackID;
  url += "&cid=" + FClientID;
  url += "&t=" + GetHitTypeName();
  url += "&uid=" + FClientID;
  url += "&aid=" + FApplicationID;
  url += "&an=" + FApplicationName;
  url += "&av=" + FApplicationVersion;
  if (FHitType == htEvent) {
    url += "&ec=" + FEventCategory;
    url += "&ea=" + GetEventActionName();
    url += "&el=" + FEventLabel;
    // Sent even if SetEventValue was never called; the field's default then gives "&ev=1".
    url += "&ev=" + std::to_string(FEventValue);
  }
  if (FHitType == htException) {
    url += "&exd=" + FExceptionDescription;
    url += "&exf=" + std::to_string(FIsExceptionFatal);
  }
  // The session marks depend on the action alone, not on the hit type. An event with atStartApp
  // ends in "&ev=1&sc=start"; a hit whose action was never set holds atOpen and gets neither mark.
  if (FEventAction == atStartApp) url += "&sc=start";
  if (FEventAction == atCloseApp) url += "&sc=end";
  // Must happen exactly once: "%" is itself escaped, so a second pass would turn "%20" into
  // "%2520".
  return EncodeHitUrl(url);
}
