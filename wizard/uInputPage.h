// The input page's behaviour on the form's controls: the agreement check
// before a download, the keys on the agreement boxes and the download button,
// the agreement links, and everything there that hides the balloon hint.
// UI thread only.
#pragma once

#include <functional>

#include "wizard/uHintDisplay.h"
#include "wizard/uWizardControls.h"

class TInputPage {
 public:
  struct THandlers {
    // "Proceed to Installation" clicked, or Enter on an agreement box with both
    // boxes checked; the agreement check is the handler's first step.
    std::function<void()> Download;
    std::function<void()> ShowLicenseAgreement;
    std::function<void()> ShowServiceLevelAgreement;
  };

  // Sets the event handlers of the input page's controls; they call into this,
  // which must outlive the controls' events.
  TInputPage(const TWizardControls& AControls, THintDisplay& AHint, THandlers AHandlers);

  // False, with a hint at the first box left unchecked, until both agreements are accepted.
  bool CheckAgreements();

 private:
  void CommonKeyPress(IControl* ABox, char& AKey);

  const TWizardControls& FControls;
  THintDisplay& FHint;
  THandlers FHandlers;
};
