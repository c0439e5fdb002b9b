// The agreement viewer behind the two agreement links: the text from the maker's
// site, else the built-in copy, shown modally. Main thread only.
#pragma once

void ShowLicenseAgreement();
void ShowServiceLevelAgreement();
