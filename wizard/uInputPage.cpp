/*
 * Connects the input page's controls to the hint and to the form's handlers. The constructor sets
 * the events; clicks and keys then hide the hint, open an agreement or ask for the download.
 * CheckAgreements is not called by those events: the Download handler has to call it before it
 * starts anything.
 */
#include "wizard/uInputPage.h"

#include "wizard/uFormRules.h"

TInputPage::TInputPage(const TWizardControls& AControls, THintDisplay& AHint, THandlers AHandlers)
    : FControls(AControls), FHint(AHint), FHandlers(std::move(AHandlers)) {
  for (ICheckBox* box : {FControls.chkAgreeWithLicense, FControls.chkAgreeWithLevelAgreement}) {
    box->OnClick = [this] { FHint.HideBalloonHint(); };
    // The box is captured by value, because the loop variable is gone when the key arrives;
    // CommonKeyPress needs it to know where Tab is to go.
    box->OnKeyPress = [this, box](char& AKey) { CommonKeyPress(box, AKey); };
  }
  FControls.tsInput->OnMouseDown = [this] { FHint.HideBalloonHint(); };
  FControls.lblLicenseAgreement->OnClick = [this] {
    FHint.HideBalloonHint();
    // An empty handler is allowed and skipped, here and for the other two.
    if (FHandlers.ShowLicenseAgreement) FHandlers.ShowLicenseAgreement();
  };
  FControls.lblServiceLevelAgreement->OnClick = [this] {
    FHint.HideBalloonHint();
    if (FHandlers.ShowServiceLevelAgreement) FHandlers.ShowServiceLevelAgreement();
  };
  FControls.btDownload->OnClick = [this] {
    if (FHandlers.Download) FHandlers.Download();
  };
  // Enter on the focused button acts as the blank key does.
  FControls.btDownload->OnKeyPress = [](char& AKey) {
    if (AKey == '\r') AKey = ' ';
  };
}

bool TInputPage::CheckAgreements() {
  // Hidden first, so that no old hint remains when both boxes are checked.
  FHint.HideBalloonHint();
  const TAgreementBox unaccepted = FirstUnacceptedAgreement(FControls.chkAgreeWithLicense->Checked(),
                                                            FControls.chkAgreeWithLevelAgreement->Checked());
  if (unaccepted == TAgreementBox::None) return true;
  FHint.ShowBalloonHint(
      unaccepted == TAgreementBox::License ? FControls.chkAgreeWithLicense : FControls.chkAgreeWithLevelAgreement,
      AcceptAgreementHint(unaccepted));
  return false;
}

void TInputPage::CommonKeyPress(IControl* ABox, char& AKey) {
  if (AKey != '\r') {
    FHint.HideBalloonHint();
    return;
  }
  // Zero consumes the Enter, so the control does not process it as well.
  AKey = 0;
  if (EnterOnAgreement(FControls.chkAgreeWithLicense->Checked(), FControls.chkAgreeWithLevelAgreement->Checked()) ==
      TEnterOnAgreement::StartDownload) {
    if (FHandlers.Download) FHandlers.Download();
  } else {
    // With only one box checked, Enter on either box lands here and moves the focus on.
    ABox->PostKeyDown(VirtualKey::Tab);
  }
}
