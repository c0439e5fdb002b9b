/*
 * Maps the form's state to what it does next. The functions keep no state, so the same arguments
 * give the same answer.
 */
#include "wizard/uFormRules.h"

#include <algorithm>

#include "wizard/uWizardTexts.h"

// Both numbers must be positive for the gauge. A report of 0 out of 100 bytes gives RetryCountdown
// when the downloader sends it and Unchanged when a request does.
TProgressView ProgressViewOf(std::int32_t ATotalSize, std::int32_t AReaded, bool AFromDownloader) {
  if (ATotalSize > 0 && AReaded > 0) return TProgressView::Gauge;
  return AFromDownloader ? TProgressView::RetryCountdown : TProgressView::Unchanged;
}

// 120 bytes read of an announced 100 give 100.
std::int32_t GaugePosition(std::int32_t ATotalSize, std::int32_t AReaded) { return std::min(AReaded, ATotalSize); }

TCancelAction GaugeCancelAction(bool AConfirmed, bool AUpdateMode) {
  if (!AConfirmed) return TCancelAction::None;
  // In update mode the downloader does not watch the buttons: only the
  // window's close stops it.
  return AUpdateMode ? TCancelAction::CloseWindow : TCancelAction::StopSequence;
}

TAgreementBox FirstUnacceptedAgreement(bool ALicenseChecked, bool AServiceLevelChecked) {
  if (!ALicenseChecked) return TAgreementBox::License;
  if (!AServiceLevelChecked) return TAgreementBox::ServiceLevel;
  return TAgreementBox::None;
}

const char* AcceptAgreementHint(TAgreementBox ABox) {
  switch (ABox) {
    case TAgreementBox::License:
      return WizardTexts::kAcceptLicense;
    case TAgreementBox::ServiceLevel:
      return WizardTexts::kAcceptServiceLevel;
    case TAgreementBox::None:
      break;
  }
  // Reached for None, so the caller gets an empty text and never a null pointer.
  return "";
}

TEnterOnAgreement EnterOnAgreement(bool ALicenseChecked, bool AServiceLevelChecked) {
  return FirstUnacceptedAgreement(ALicenseChecked, AServiceLevelChecked) == TAgreementBox::None
             ? TEnterOnAgreement::StartDownload
             : TEnterOnAgreement::NextControl;
}
