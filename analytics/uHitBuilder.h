// One measurement-protocol hit: a plain value holder with chained setters.
// BuildUrl renders the complete, encoded collection URL and changes nothing.
// Not shared between threads: the tracker fills it, then hands it over.
#pragma once

#include <cstdint>
#include <string>

#include "analytics/uHitTypes.h"

class THitBuilder {
 public:
  // ACollectionHost is host[:port]; the product's collection host by default.
  THitBuilder(const std::string& ATrackID, const std::string& AClientID);
  THitBuilder(const std::string& ATrackID, const std::string& AClientID, const std::string& ACollectionHost);

  THitBuilder& SetHitType(THitType AHitType);
  THitBuilder& SetApplicationID(const std::string& AApplicationID);
  THitBuilder& SetApplicationName(const std::string& AApplicationName);
  THitBuilder& SetApplicationVersion(const std::string& AApplicationVersion);
  THitBuilder& SetEventCategory(const std::string& AEventCategory);
  THitBuilder& SetEventAction(TActionTypes AEventAction);
  THitBuilder& SetEventLabel(const std::string& AEventLabel);
  THitBuilder& SetEventValue(std::int32_t AEventValue);
  THitBuilder& SetExceptionDescription(const std::string& AExceptionDescription);
  THitBuilder& SetIsExceptionFatal(bool AIsExceptionFatal);

  // "http://<host>/collect?v=1&..." with every parameter, percent-encoded.
  std::string BuildUrl() const;

 private:
  std::string GetHitTypeName() const;
  std::string GetEventActionName() const;

  std::string FTrackID;
  std::string FClientID;
  THitType FHitType = htEvent;
  std::string FApplicationID;
  std::string FApplicationName;
  std::string FApplicationVersion;
  std::string FEventCategory;
  TActionTypes FEventAction = atOpen;
  std::string FEventLabel;
  std::int32_t FEventValue = 1;
  std::string FExceptionDescription;
  std::int32_t FIsExceptionFatal = 0;
  std::string FCollectionHost;
};
