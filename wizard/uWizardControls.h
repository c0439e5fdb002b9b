// The wizard form's controls, made through the form in the designed order
// with their designed names, places, fonts, captions and skin sections. The
// form owns them; this only keeps the pointers. UI thread only.
#pragma once

#include <vector>

#include "ui/Ui.h"

struct TWizardControls {
  IPageControl* pcTop = nullptr;
  IPage* tsMain = nullptr;
  IImage* iMainLogo = nullptr;
  ILabel* lbHeader = nullptr;
  IPage* tsProgressTop = nullptr;
  IImage* iLogoProgress = nullptr;
  ILabel* lblHeaderProgress = nullptr;
  ILabel* lblTextProgress = nullptr;
  IPage* tsPromo = nullptr;
  IImage* PromoImage = nullptr;
  IPage* tsUpdate = nullptr;
  IImage* Image2 = nullptr;
  ILabel* lUpdateMainLabel = nullptr;
  IWebLink* wlOpenReleaseNotes = nullptr;
  IPage* tsOnlineAdds = nullptr;
  IImage* imgOnlineAdds = nullptr;

  IPageControl* pcBottom = nullptr;
  IPage* tsInput = nullptr;
  ICheckBox* chkAgreeWithLicense = nullptr;
  ILabel* lblLicenseAgreement = nullptr;
  ICheckBox* chkAgreeWithLevelAgreement = nullptr;
  ILabel* lblServiceLevelAgreement = nullptr;
  IButton* btDownload = nullptr;
  IPage* tsProgress = nullptr;
  ILabel* lbProcess = nullptr;
  IGauge* prMain = nullptr;
  IPage* tsProgressMarq = nullptr;
  ILabel* lbProgressMarguee = nullptr;
  IMarquee* prMainMarquee = nullptr;
  IPage* tsUpdateBottom = nullptr;
  IButton* btUpdateUpdateBottom = nullptr;
  IButton* btCancelUpdateBottom = nullptr;

  // Made by form creation, after the designed controls (CreateCancelButtons).
  IButton* FCancelButton = nullptr;
  IButton* FCancelMargButton = nullptr;
};

// The window's own properties and every designed control, in design order
// (the tab order of the input page follows it). No handler is attached.
TWizardControls CreateWizardControls(IForm& AForm);

// The window's own properties, both page controls and what the window shows
// first: in install mode the start pages tsMain and tsInput with their
// controls, the other pointers staying null; in update mode every page.
TWizardControls CreateStartControls(IForm& AForm, bool AUpdateMode);
// The pages (and their controls) that CreateStartControls left out, each
// added behind the pages made before it, so the designed page order holds.
// Returns the pages made, in the order made; none when all exist already.
std::vector<IPage*> CreateRemainingPages(IForm& AForm, TWizardControls& AControls);

// The two progress pages' cancel buttons, placed against their bars; the
// marquee page's one stays out of the tab order. Each is made once, when its
// page exists.
void CreateCancelButtons(IForm& AForm, TWizardControls& AControls);
