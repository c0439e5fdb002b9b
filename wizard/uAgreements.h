// The two agreements behind the input page's links: the text from the maker's
// site, fetched at most once per run while the site answers, else the
// built-in copy, shown in the agreement viewer. Never raises for a network or
// site failure. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class TAgreements {
 public:
  // The bytes of a built-in resource by name; raises EResNotFound.
  using TResourceSource = std::function<std::string(const std::string& AName)>;
  // ASiteUrl: scheme and host the texts are fetched from, without a closing "/".
  TAgreements(std::string ASiteUrl, TResourceSource AResources);

  void ShowLicenseAgreement();
  void ShowServiceLevelAgreement();

  // The text each link shows; empty at start, kept for the rest of the run once filled.
  const std::string& LicenseText() const { return FLicenseText; }
  const std::string& ServiceLevelText() const { return FServiceLevelText; }

  std::string AgreementUrl(const std::string& AQuery) const { return FSiteUrl + "/" + AQuery; }
  void SetSiteUrl(std::string ASiteUrl) { FSiteUrl = std::move(ASiteUrl); }

 private:
  struct TAgreement;
  void Show(const TAgreement& AAgreement);

  std::string FSiteUrl;
  TResourceSource FResources;
  std::string FLicenseText;
  std::string FServiceLevelText;
};

// A built-in agreement's bytes as UTF-8 text, each of its lines (CR, LF or
// CR LF ended) followed by CR LF. A byte-order mark (UTF-8, UTF-16 or UTF-32,
// either byte order) chooses the encoding and is dropped; without one the
// bytes are in the system code page. Pure, any thread.
std::string AgreementResourceText(std::string_view ABytes);
