// What the constants service asks of the product: answered by the wizard form
// from its product hooks. Values pass through unchanged; trimming is the reader's.
#pragma once

#include <QString>

class IConstInterface {
 public:
  virtual ~IConstInterface() = default;
  virtual QString GetGoogleAnalyticsTrackID() = 0;
  virtual QString GetBaseManagerSiteUrl() = 0;
  virtual QString GetShortManagerName() = 0;
  virtual QString GetDisplayProjectName() = 0;
  virtual QString GetProductCode() = 0;
};
