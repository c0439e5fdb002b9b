/*
 * Joins run-time values into display strings and one link, by concatenation or, for templates with
 * "%s" marks, by in-place replacement.
 */
#include "wizard/uWizardTexts.h"

std::string FormatCaption(std::string ACaption, const std::vector<std::string>& AValues) {
  std::string::size_type from = 0;
  for (const std::string& value : AValues) {
    const std::string::size_type at = ACaption.find("%s", from);
    if (at == std::string::npos) break;
    ACaption.replace(at, 2, value);
    // Resumes past the inserted text: filling "%s %s" with "A%s" at 0 moves the search to 3, so
    // the next match is the template's own mark at 4.
    from = at + value.size();
  }
  return ACaption;
}

std::string WizardTitle(bool AUpdateMode, const std::string& ADisplayName) {
  return AUpdateMode ? "Update - " + ADisplayName : ADisplayName + " Installation";
}

std::string ReleaseNotesUrl(const std::string& ASiteUrl, const std::string& AProductCode) {
  // The code is inserted without URL encoding, so callers pass it query-ready.
  return ASiteUrl + "tw_redirector.php" + "?product_code=" + AProductCode + "&action=get_last_news";
}

std::string RetryCountdownText(int ASecondsLeft) {
  return "Unable to connect. Retrying for " + std::to_string(ASecondsLeft) + " seconds...";
}

std::string DownloadFailureWarning(const std::string& AError) {
  // An empty error still leaves the trailing line break.
  return "If you are using some antivirus program try to turn it off until download is complete.\r\n" + AError;
}
