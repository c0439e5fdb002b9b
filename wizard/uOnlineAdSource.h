// The banner rotation's online ads over the content core's ad downloader: its
// list and cursor, the view count as a request whose answer is dropped, and
// the click's target opened in the browser. Both editions use it. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/OpenUrl.h"
#include "wizard/uAdSource.h"

class TAddsDownloader;

class TOnlineAdSource final : public IAdSource {
 public:
  using TUrlOpener = std::function<bool(const std::string& AUrl)>;
  // ADownloader null: the process's own, looked up at each call, since the
  // program frees it at its end. AOpenUrl hands an ad's target to the browser.
  explicit TOnlineAdSource(TAddsDownloader* ADownloader = nullptr, TUrlOpener AOpenUrl = DefaultOpener());

  void DownloadAndCacheAds(const std::string& AZoneUrl, int ACount) override;
  bool HasAds() override;
  void Reset() override;
  bool GetNextAdd(TAdView& AAd) override;
  void Clear() override;
  // Raises what the request raises; a failed answer is no failure.
  void CountView(const std::string& AUrl) override;
  void OpenAd(const std::string& AUrl) override;

 private:
  // Inline, so that only a caller taking the default needs the edition's browser call.
  static TUrlOpener DefaultOpener() {
    return [](const std::string& AUrl) { return OpenWebAddress(AUrl); };
  }
  TAddsDownloader& Downloader();

  TAddsDownloader* FDownloader;
  TUrlOpener FOpenUrl;
};
