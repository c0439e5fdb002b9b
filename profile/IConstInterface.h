// What the constants service asks of the product: answered by the wizard form
// from its product hooks. Values pass through unchanged; trimming is the reader's.
#pragma once

#include <string>

class IConstInterface {
 public:
  virtual ~IConstInterface() = default;
  virtual std::string GetGoogleAnalyticsTrackID() = 0;
  virtual std::string GetBaseManagerSiteUrl() = 0;
  virtual std::string GetShortManagerName() = 0;
  virtual std::string GetDisplayProjectName() = 0;
  virtual std::string GetProductCode() = 0;
};
