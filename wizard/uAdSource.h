// The online ads as the form's banner rotation sees them: a list filled in
// the background, with a cursor the form moves, and the two network
// touches of an ad on show (its view count and its target). The edition's ad
// downloader sits behind it; tests give a list in memory. UI thread only.
#pragma once

#include <string>

struct TAdView {
  std::string PictureData;  // PNG bytes
  std::string Url;          // where a click leads
  std::string ViewDummyImgUrl;
};

class IAdSource {
 public:
  virtual ~IAdSource() = default;
  // Starts ACount fetches from the ad zone in the background and returns at once.
  virtual void DownloadAndCacheAds(const std::string& AZoneUrl, int ACount) = 0;
  virtual bool HasAds() = 0;
  // Rewinds the cursor to the first ad.
  virtual void Reset() = 0;
  // The ad at the cursor, moving it on; false past the end.
  virtual bool GetNextAdd(TAdView& AAd) = 0;
  // Empties the list: no ad shows again in this run.
  virtual void Clear() = 0;
  // Fetches AUrl and drops the answer, holding the UI thread until it is done.
  virtual void CountView(const std::string& AUrl) = 0;
  // Opens AUrl in the browser, maximised.
  virtual void OpenAd(const std::string& AUrl) = 0;
};
