#include "analytics/uHitBuilder.h"

#include "ProductSettings.h"
#include "analytics/uHitUrlEncoder.h"

THitBuilder::THitBuilder(const QString& ATrackID, const QString& AClientID)
    : THitBuilder(ATrackID, AClientID, QString::fromUtf8(ProductSettings::AnalyticsHost)) {}

THitBuilder::THitBuilder(const QString& ATrackID, const QString& AClientID, const QString& ACollectionHost)
    : FTrackID(ATrackID), FClientID(AClientID), FCollectionHost(ACollectionHost) {}

THitBuilder& THitBuilder::SetHitType(THitType AHitType) {
  FHitType = AHitType;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationID(const QString& AApplicationID) {
  FApplicationID = AApplicationID;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationName(const QString& AApplicationName) {
  FApplicationName = AApplicationName;
  return *this;
}

THitBuilder& THitBuilder::SetApplicationVersion(const QString& AApplicationVersion) {
  FApplicationVersion = AApplicationVersion;
  return *this;
}

THitBuilder& THitBuilder::SetEventCategory(const QString& AEventCategory) {
  FEventCategory = AEventCategory;
  return *this;
}

THitBuilder& THitBuilder::SetEventAction(TActionTypes AEventAction) {
  FEventAction = AEventAction;
  return *this;
}

THitBuilder& THitBuilder::SetEventLabel(const QString& AEventLabel) {
  FEventLabel = AEventLabel;
  return *this;
}

THitBuilder& THitBuilder::SetEventValue(std::int32_t AEventValue) {
  FEventValue = AEventValue;
  return *this;
}

THitBuilder& THitBuilder::SetExceptionDescription(const QString& AExceptionDescription) {
  FExceptionDescription = AExceptionDescription;
  return *this;
}

THitBuilder& THitBuilder::SetIsExceptionFatal(bool AIsExceptionFatal) {
  FIsExceptionFatal = AIsExceptionFatal ? 1 : 0;
  return *this;
}

QString THitBuilder::GetHitTypeName() const {
  switch (FHitType) {
    case htPageview:
      return QStringLiteral("pageview");
    case htScreenView:
      return QStringLiteral("screenview");
    case htEvent:
      return QStringLiteral("event");
    case htTransaction:
      return QStringLiteral("transaction");
    case htItem:
      return QStringLiteral("item");
    case htSocial:
      return QStringLiteral("social");
    case htException:
      return QStringLiteral("exception");
    case htTiming:
      return QStringLiteral("timing");
  }
  return {};
}

QString THitBuilder::GetEventActionName() const {
  switch (FEventAction) {
    case atOpen:
      return QStringLiteral("atOpen");
    case atClose:
      return QStringLiteral("atClose");
    case atStartApp:
      return QStringLiteral("atStartApp");
    case atCloseApp:
      return QStringLiteral("atCloseApp");
    case atDBVersion:
      return QStringLiteral("atDBVersion");
    case atDBConnection:
      return QStringLiteral("atDBConnection");
    case atAppState:
      return QStringLiteral("atAppState");
    case atException:
      return QStringLiteral("atException");
    case atModule:
      return QStringLiteral("atModule");
    case atCount:
      return QStringLiteral("atCount");
    case atMiniInstaller:
      return QStringLiteral("atMiniInstaller");
  }
  return {};
}

QString THitBuilder::BuildUrl() const {
  // Values go in raw: encoding the assembled URL once keeps "&", "=", "/" and
  // friends inside a value as they are, which the collection side expects.
  QString url = QStringLiteral("http://") + FCollectionHost + QStringLiteral("/collect?") + QStringLiteral("v=1");
  url += QStringLiteral("&tid=") + FTrackID;
  url += QStringLiteral("&cid=") + FClientID;
  url += QStringLiteral("&t=") + GetHitTypeName();
  url += QStringLiteral("&uid=") + FClientID;
  url += QStringLiteral("&aid=") + FApplicationID;
  url += QStringLiteral("&an=") + FApplicationName;
  url += QStringLiteral("&av=") + FApplicationVersion;
  if (FHitType == htEvent) {
    url += QStringLiteral("&ec=") + FEventCategory;
    url += QStringLiteral("&ea=") + GetEventActionName();
    url += QStringLiteral("&el=") + FEventLabel;
    url += QStringLiteral("&ev=") + QString::number(FEventValue);
  }
  if (FHitType == htException) {
    url += QStringLiteral("&exd=") + FExceptionDescription;
    url += QStringLiteral("&exf=") + QString::number(FIsExceptionFatal);
  }
  if (FEventAction == atStartApp) url += QStringLiteral("&sc=start");
  if (FEventAction == atCloseApp) url += QStringLiteral("&sc=end");
  return EncodeHitUrl(url);
}
