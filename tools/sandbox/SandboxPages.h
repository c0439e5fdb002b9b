// The texts the sandbox answers with, in place of the real sites' pages.
#pragma once

#include <string>

namespace SandboxPages {

// The maker's agreement page for id 121 (licence) or 163 (service level);
// empty for any other id.
std::string Agreement(const std::string& id);

// The product's latest release notes, where the redirector leads.
std::string ReleaseNotes(const std::string& productCode);

// The page an ad's click-through leads to.
std::string AdClicked(int ad);

// The ad zone's answer for one ad: link, banner and view-counting picture.
std::string AdZoneFragment(const std::string& baseUrl, int ad, const std::string& cacheBuster);

// What the sandbox serves and how to switch its faults.
std::string Index(const std::string& faultMode);

}  // namespace SandboxPages
