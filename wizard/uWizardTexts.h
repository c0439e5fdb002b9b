// The wizard's own texts and the captions built from the product's names.
// UTF-8; pure functions of their arguments.
#pragma once

#include <string>
#include <vector>

namespace WizardTexts {

inline constexpr const char* kHeader = "Tillwright Setup Wizard";
inline constexpr const char* kPleaseWait = "Please wait";
inline constexpr const char* kUpdateMainLabel = "%s %s is available for download";
inline constexpr const char* kReleaseNotesLink = "Click here to see what's new";
inline constexpr const char* kLicenseLink = "Yes, I agree with the terms and condition of License Agreement";
inline constexpr const char* kServiceLevelLink = "Yes, I agree with the terms and condition of Service Level Agreement";
inline constexpr const char* kDownloadButton = "Proceed to Installation";
inline constexpr const char* kUpdateButton = "Install (Tillwright will be closed)";
inline constexpr const char* kCancel = "Cancel";

inline constexpr const char* kExitQuestion = "Are you sure you want to exit setup?";
inline constexpr const char* kCancelQuestion = "Are you sure you want to cancel progress and exit setup?";
inline constexpr const char* kAcceptLicense = "Please accept License agreement";
inline constexpr const char* kAcceptServiceLevel = "Please accept Service Level agreement";

inline constexpr const char* kDownloading = "Downloading";
inline constexpr const char* kVerifying = "Verifying";
inline constexpr const char* kInstalling = "Installing";

}  // namespace WizardTexts

// Fills each "%s" of ACaption with the next of AValues, left to right; a value
// is never searched for "%s" itself. Spare values are dropped, spare "%s" stay.
std::string FormatCaption(std::string ACaption, const std::vector<std::string>& AValues);

// The application's title: "Update - " and the display name in update mode,
// the display name and " Installation" in install mode.
std::string WizardTitle(bool AUpdateMode, const std::string& ADisplayName);

// The release-notes link's address on the product's site (ASiteUrl ends in "/").
std::string ReleaseNotesUrl(const std::string& ASiteUrl, const std::string& AProductCode);

// The marquee page's caption while the downloader waits to retry.
std::string RetryCountdownText(int ASecondsLeft);

// The warning after a failed download: the antivirus advice, then on its own
// line the downloader's error text as given.
std::string DownloadFailureWarning(const std::string& AError);
