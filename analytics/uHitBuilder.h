// One measurement-protocol hit: a plain value holder with chained setters.
// BuildUrl renders the complete, encoded collection URL and changes nothing.
// Not shared between threads: the tracker fills it, then hands it over.
#pragma once

#include <QString>
#include <cstdint>

#include "analytics/uHitTypes.h"

class THitBuilder {
 public:
  // ACollectionHost is host[:port]; the product's collection host by default.
  THitBuilder(const QString& ATrackID, const QString& AClientID);
  THitBuilder(const QString& ATrackID, const QString& AClientID, const QString& ACollectionHost);

  THitBuilder& SetHitType(THitType AHitType);
  THitBuilder& SetApplicationID(const QString& AApplicationID);
  THitBuilder& SetApplicationName(const QString& AApplicationName);
  THitBuilder& SetApplicationVersion(const QString& AApplicationVersion);
  THitBuilder& SetEventCategory(const QString& AEventCategory);
  THitBuilder& SetEventAction(TActionTypes AEventAction);
  THitBuilder& SetEventLabel(const QString& AEventLabel);
  THitBuilder& SetEventValue(std::int32_t AEventValue);
  THitBuilder& SetExceptionDescription(const QString& AExceptionDescription);
  THitBuilder& SetIsExceptionFatal(bool AIsExceptionFatal);

  // "http://<host>/collect?v=1&..." with every parameter, percent-encoded.
  QString BuildUrl() const;

 private:
  QString GetHitTypeName() const;
  QString GetEventActionName() const;

  QString FTrackID;
  QString FClientID;
  THitType FHitType = htEvent;
  QString FApplicationID;
  QString FApplicationName;
  QString FApplicationVersion;
  QString FEventCategory;
  TActionTypes FEventAction = atOpen;
  QString FEventLabel;
  std::int32_t FEventValue = 1;
  QString FExceptionDescription;
  std::int32_t FIsExceptionFatal = 0;
  QString FCollectionHost;
};
