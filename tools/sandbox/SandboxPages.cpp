/*
 * Builds the sandbox's answers as plain strings from the arguments alone. With no changing state
 * here, several server threads can call these functions at once. Status codes, content types and
 * redirects are left to the handlers in TSandbox, which pass in request values and send back the
 * result. The list of fault modes comes from TPackageFault, so the help text follows what the
 * fault switch accepts.
 */
#include "SandboxPages.h"

#include <cctype>

#include "TPackageFault.h"

namespace SandboxPages {

namespace {

const char* kSandboxNote =
    "<p>THIS IS THE SANDBOX'S WEB COPY.</p>"
    "<p>It is served by the Tillwright sandbox on this computer (127.0.0.1) so that the wizard can be tried without "
    "any outside server.<br/> It is not a legal text and binds nobody.</p>";

}  // namespace

// The id is compared as text, so "0121" matches nothing. A known id gives its title, the sandbox
// note and the body, in that order; TSandbox turns the empty result for other ids into a 404.
std::string Agreement(const std::string& id) {
  std::string title, body;
  if (id == "121") {
    title = "Tillwright for Quayline - License Agreement (sandbox web copy)";
    body =
        "<p>1. Licence.</p>"
        "<p>The sandbox grants you the right to watch the setup wizard fetch this page.<br/> "
        "The built-in copy of the agreement is shown when this page cannot be reached.</p>"
        "<p>2. No warranty.</p>"
        "<p>The sample application installed in the sandbox does nothing but show a window.<br/> "
        "It is provided as it is.</p>";
  } else if (id == "163") {
    title = "Tillwright for Quayline - Service Level Agreement (sandbox web copy)";
    body =
        "<p>1. Availability.</p>"
        "<p>The sandbox is available for as long as its process runs.<br/> "
        "It answers only on the loopback address.</p>"
        "<p>2. Support.</p>"
        "<p>Faults are switched on purpose at /_sandbox/fault?mode=...<br/> "
        "so that the wizard's retries and warnings can be seen.</p>";
  } else {
    return {};
  }
  return "<p>" + title + "</p>" + kSandboxNote + body;
}

std::string ReleaseNotes(const std::string& productCode) {
  // The code comes from the request and ends up inside HTML, so characters that could form markup
  // are dropped: "a<b>-1" becomes "ab-1". The cast is needed because isalnum is undefined for
  // negative char values.
  std::string safe;
  for (char c : productCode)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') safe += c;
  return "<!DOCTYPE html><html><head><title>Release notes (sandbox)</title></head><body>"
         "<h1>What's new in Tillwright for Quayline 2.5.1</h1>"
         "<p>Sandbox release notes for product code <code>" +
         safe +
         "</code>.</p><ul><li>Faster stock counts.</li><li>Receipts remember the last printer.</li>"
         "<li>Fixes for the weekly sales report.</li></ul></body></html>";
}

// The number is only printed, never used as an index, so values outside the range of painted ads
// still give a page; a request without an ad number arrives here as 0.
std::string AdClicked(int ad) {
  return "<!DOCTYPE html><html><head><title>Sandbox ad " + std::to_string(ad) +
         "</title></head><body><h1>You clicked sandbox ad " + std::to_string(ad) +
         "</h1><p>This page stands in for an advertiser's site.</p></body></html>";
}

// The zero-sized picture in the hidden div is what reports the view: a browser fetches it while
// rendering the fragment. Inside the attribute "&amp;" is read as "&", so the server receives
// separate parameters. baseUrl and cacheBuster are inserted unescaped and must already be fit for
// a quoted attribute.
std::string AdZoneFragment(const std::string& baseUrl, int ad, const std::string& cacheBuster) {
  const std::string n = std::to_string(ad);
  return "<a href='" + baseUrl + "/ads/click?ad=" + n + "' target='_blank'><img src='" + baseUrl + "/ads/banner" + n +
         ".png' border='0' alt='' /></a><div id='beacon_" + n +
         "' style='position: absolute; left: 0px; top: 0px; visibility: hidden;'><img src='" + baseUrl +
         "/www/delivery/lg.php?bannerid=" + n + "&amp;campaignid=1&amp;zoneid=43&amp;cb=" + cacheBuster +
         "' width='0' height='0' alt='' style='width: 0px; height: 0px;' /></div>";
}

std::string Index(const std::string& faultMode) {
  std::string modes;
  // The separator goes in front of each word but the first, giving "none|refuse|reset" and so on
  // with no stray bar at either end.
  for (const auto& m : TPackageFault::Modes()) modes += (modes.empty() ? "" : "|") + m;
  return "Tillwright sandbox\n"
         "  /download/Tillwright_Setup.exe            the install package (fault: " +
         faultMode +
         ")\n"
         "  /download/Tillwright_Setup.exe.minisig    its signature\n"
         "  /collect                                  analytics endpoint; /_sandbox/hits lists the hits\n"
         "  /www/delivery/afr.php?zoneid=43           ad zone; /_sandbox/views counts the ad views\n"
         "  /tw_redirector.php?product_code=..&action=get_last_news   release notes\n"
         "  /?req=license&id=121 | 163                agreements\n"
         "  /_sandbox/fault?mode=" +
         modes +
         "\n"
         "  /_sandbox/release                         ends stalled answers\n"
         "  /_sandbox/requests                        every request so far\n";
}

}  // namespace SandboxPages
