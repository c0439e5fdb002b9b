/*
 * List calls go to whichever downloader Downloader() picks at that moment, while view counts and
 * clicks bypass it.
 */
#include "wizard/uOnlineAdSource.h"

#include "content/uAddsDownloader.h"
#include "transfer/uWinInetRequest.h"

TOnlineAdSource::TOnlineAdSource(TAddsDownloader* ADownloader, TUrlOpener AOpenUrl)
    : FDownloader(ADownloader), FOpenUrl(std::move(AOpenUrl)) {}

TAddsDownloader& TOnlineAdSource::Downloader() { return FDownloader ? *FDownloader : *AddsDownloader(); }

void TOnlineAdSource::DownloadAndCacheAds(const std::string& AZoneUrl, int ACount) {
  Downloader().DownloadAndCacheAds(AZoneUrl, ACount);
}

bool TOnlineAdSource::HasAds() { return !Downloader().Adds().empty(); }

void TOnlineAdSource::Reset() { Downloader().Reset(); }

// False, with AAd left as it was, when the downloader has no next ad or hands back a null one.
bool TOnlineAdSource::GetNextAdd(TAdView& AAd) {
  TAdd* add = nullptr;
  if (!Downloader().GetNextAdd(add) || !add) return false;
  AAd.PictureData = add->PictureData();
  AAd.Url = add->Url();
  AAd.ViewDummyImgUrl = add->ViewDummyImgUrl();
  return true;
}

// Empties the downloader's own list, so HasAds is false until ads are added again.
void TOnlineAdSource::Clear() { Downloader().Adds().clear(); }

void TOnlineAdSource::CountView(const std::string& AUrl) { GetUrlText(AUrl); }

void TOnlineAdSource::OpenAd(const std::string& AUrl) { FOpenUrl(AUrl); }
