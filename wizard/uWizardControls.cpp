/*
 * Builds the wizard's form through the abstract IForm, so nothing here depends on a concrete
 * toolkit. The form and its two page controls come first, then the pages, driven by two tables
 * that pair each page's field in TWizardControls with the function that makes it. A null field
 * means the page does not exist yet, which lets the start pages be made first and the rest added
 * later without duplicates. The cancel buttons are a separate step, because they are placed from
 * the bounds of bars that must already exist.
 */
#include "wizard/uWizardControls.h"

#include <cstddef>

#include "wizard/uFormDesign.h"
#include "wizard/uWizardTexts.h"

using namespace FormDesign;

namespace {

// Sets only height, bold and underline; the rest of the font keeps TFontSpec's defaults.
TFontSpec Tahoma(int AHeight, bool ABold = false, bool AUnderline = false) {
  TFontSpec font;
  font.Height = AHeight;
  font.Bold = ABold;
  font.Underline = AUnderline;
  return font;
}

// A label sized to its text at ALeft, ATop.
ILabel* AutoSizedLabel(IForm& AForm, IControl* APage, const char* AName, int ALeft, int ATop,
                       const std::string& ACaption) {
  ILabel* label = AForm.CreateLabel(APage, AName);
  // The zero width and height are placeholders. Auto-sizing is not switched on here, so this
  // relies on a new label having it on, which is why FixedLabel has to turn it off.
  label->SetBounds(TBounds{ALeft, ATop, 0, 0});
  label->SetCaption(ACaption);
  return label;
}

// A label that keeps the bounds it is given.
ILabel* FixedLabel(IForm& AForm, IControl* APage, const char* AName, const TBounds& ABounds,
                   const std::string& ACaption) {
  ILabel* label = AForm.CreateLabel(APage, AName);
  // Off before the bounds and the caption are set, so that the text cannot resize the label.
  label->SetAutoSize(false);
  label->SetBounds(ABounds);
  label->SetCaption(ACaption);
  return label;
}

IImage* Logo(IForm& AForm, IControl* APage, const char* AName) {
  IImage* image = AForm.CreateImage(APage, AName);
  image->SetBounds(kStartLogo);
  image->SetCenter(true);
  image->SetTransparent(true);
  return image;
}

// A banner image across its page's top, within the margins.
IImage* Banner(IForm& AForm, IControl* APage, const char* AName, const TMargins& AMargins) {
  IImage* image = AForm.CreateImage(APage, AName);
  // The width is what the side margins leave: with a client width of 500 and margins of 10 and 15
  // it is 475. The same margins go to the top alignment, so that both describe one place.
  image->SetBounds(TBounds{AMargins.Left, AMargins.Top, kClientWidth - AMargins.Left - AMargins.Right, kBannerHeight});
  image->SetAlign(TAlign::alTop, AMargins);
  return image;
}

IButton* Button(IForm& AForm, IControl* APage, const char* AName, const TBounds& ABounds, const std::string& ACaption) {
  IButton* button = AForm.CreateButton(APage, AName);
  button->SetBounds(ABounds);
  button->SetCaption(ACaption);
  button->SetSkinSection("BUTTON");
  return button;
}

// The box gets no caption of its own; its text is the separate label that AgreementLink makes
// beside it. It starts unchecked.
ICheckBox* AgreementBox(IForm& AForm, IControl* APage, const char* AName, const TBounds& ABounds) {
  ICheckBox* box = AForm.CreateCheckBox(APage, AName);
  box->SetBounds(ABounds);
  box->SetSkinSection("CHECKBOX");
  box->SetChecked(false);
  return box;
}

// The captions open the agreements; they do not toggle their boxes.
ILabel* AgreementLink(IForm& AForm, IControl* APage, const char* AName, int ALeft, int ATop,
                      const std::string& ACaption) {
  ILabel* link = AutoSizedLabel(AForm, APage, AName, ALeft, ATop, ACaption);
  link->SetCursor(TCursorKind::crHandPoint);
  return link;
}

// The null parent puts the control on the form itself rather than on a page.
IPageControl* PageControl(IForm& AForm, const char* AName, TAlign AAlign, const TBounds& ABounds) {
  IPageControl* pages = AForm.CreatePageControl(nullptr, AName);
  pages->SetBounds(ABounds);
  pages->SetAlign(AAlign, TMargins{0, 0, 0, 0});
  pages->SetSkinSection("MENUITEM");
  return pages;
}

// Each page with its controls, in design order; the page controls add pages
// at their end, so pages made in this order keep their designed places.
void CreateMainPage(IForm& AForm, TWizardControls& c) {
  // The page has to exist before its controls, since each is created with it as parent; the same
  // holds in the functions below.
  c.tsMain = c.pcTop->AddPage("tsMain");
  c.iMainLogo = Logo(AForm, c.tsMain, "iMainLogo");
  c.lbHeader = FixedLabel(AForm, c.tsMain, "lbHeader", kHeader, WizardTexts::kHeader);
  c.lbHeader->SetFont(Tahoma(23, true));
}

void CreateProgressTopPage(IForm& AForm, TWizardControls& c) {
  c.tsProgressTop = c.pcTop->AddPage("tsProgressTop");
  c.iLogoProgress = Logo(AForm, c.tsProgressTop, "iLogoProgress");
  // Caption, bounds and font repeat those of lbHeader, and the logo shares its bounds too, so the
  // heading stays in place when the top control changes from tsMain to tsProgressTop. A change to
  // one belongs in both.
  c.lblHeaderProgress = FixedLabel(AForm, c.tsProgressTop, "lblHeaderProgress", kHeader, WizardTexts::kHeader);
  c.lblHeaderProgress->SetFont(Tahoma(23, true));
  c.lblTextProgress = AutoSizedLabel(AForm, c.tsProgressTop, "lblTextProgress", 171, 53, WizardTexts::kPleaseWait);
  c.lblTextProgress->SetFont(Tahoma(14));
}

void CreatePromoPage(IForm& AForm, TWizardControls& c) {
  c.tsPromo = c.pcTop->AddPage("tsPromo");
  c.PromoImage = Banner(AForm, c.tsPromo, "PromoImage", kPromoImageMargins);
  c.PromoImage->SetCenter(true);
}

void CreateUpdatePage(IForm& AForm, TWizardControls& c) {
  c.tsUpdate = c.pcTop->AddPage("tsUpdate");
  c.Image2 = AForm.CreateImage(c.tsUpdate, "Image2");
  c.Image2->SetBounds(kImage2);
  c.Image2->SetCenter(true);
  c.lUpdateMainLabel =
      FixedLabel(AForm, c.tsUpdate, "lUpdateMainLabel", kUpdateMainLabel, WizardTexts::kUpdateMainLabel);
  c.lUpdateMainLabel->SetWordWrap(true);
  c.lUpdateMainLabel->SetFont(Tahoma(18, true));
  c.wlOpenReleaseNotes = AForm.CreateWebLink(c.tsUpdate, "wlOpenReleaseNotes");
  // The same steps as FixedLabel, written out because the link comes from CreateWebLink.
  c.wlOpenReleaseNotes->SetAutoSize(false);
  c.wlOpenReleaseNotes->SetBounds(kReleaseNotesLink);
  c.wlOpenReleaseNotes->SetCaption(WizardTexts::kReleaseNotesLink);
  c.wlOpenReleaseNotes->SetFont(Tahoma(-13, false, true));
}

void CreateOnlineAdsPage(IForm& AForm, TWizardControls& c) {
  c.tsOnlineAdds = c.pcTop->AddPage("tsOnlineAdds");
  c.imgOnlineAdds = Banner(AForm, c.tsOnlineAdds, "imgOnlineAdds", kOnlineAdMargins);
  // This banner is stretched to its bounds, whereas the promo image is centred in them.
  c.imgOnlineAdds->SetStretch(true);
  c.imgOnlineAdds->SetCursor(TCursorKind::crHandPoint);
}

void CreateInputPage(IForm& AForm, TWizardControls& c) {
  c.tsInput = c.pcBottom->AddPage("tsInput");
  c.chkAgreeWithLicense = AgreementBox(AForm, c.tsInput, "chkAgreeWithLicense", kLicenseBox);
  c.lblLicenseAgreement = AgreementLink(AForm, c.tsInput, "lblLicenseAgreement", 72, 96, WizardTexts::kLicenseLink);
  c.chkAgreeWithLevelAgreement = AgreementBox(AForm, c.tsInput, "chkAgreeWithLevelAgreement", kServiceLevelBox);
  c.lblServiceLevelAgreement =
      AgreementLink(AForm, c.tsInput, "lblServiceLevelAgreement", 72, 117, WizardTexts::kServiceLevelLink);
  c.btDownload = Button(AForm, c.tsInput, "btDownload", kDownloadButton, WizardTexts::kDownloadButton);
}

// The page's cancel button is not made here; CreateCancelButtons adds it below prMain once the
// page exists.
void CreateProgressPage(IForm& AForm, TWizardControls& c) {
  c.tsProgress = c.pcBottom->AddPage("tsProgress");
  c.lbProcess = FixedLabel(AForm, c.tsProgress, "lbProcess", TBounds{7, 2, 510, 17}, "");
  c.prMain = AForm.CreateGauge(c.tsProgress, "prMain");
  c.prMain->SetBounds(kGauge);
  c.prMain->SetSkinSection("GAUGE");
  // With a maximum of 100 the progress value is itself the percentage that the suffix names.
  c.prMain->SetMaxValue(100);
  c.prMain->SetProgress(0);
  c.prMain->SetSuffix("%");
  c.prMain->SetTextColorBlack();
}

void CreateMarqueePage(IForm& AForm, TWizardControls& c) {
  c.tsProgressMarq = c.pcBottom->AddPage("tsProgressMarq");
  c.lbProgressMarguee = FixedLabel(AForm, c.tsProgressMarq, "lbProgressMarguee", TBounds{7, 2, 508, 17}, "");
  c.prMainMarquee = AForm.CreateMarquee(c.tsProgressMarq, "prMainMarquee");
  c.prMainMarquee->SetBounds(kMarquee);
  c.prMainMarquee->SetSkinSection("GAUGE");
}

void CreateUpdateBottomPage(IForm& AForm, TWizardControls& c) {
  c.tsUpdateBottom = c.pcBottom->AddPage("tsUpdateBottom");
  c.btUpdateUpdateBottom =
      Button(AForm, c.tsUpdateBottom, "btUpdateUpdateBottom", kUpdateButton, WizardTexts::kUpdateButton);
  c.btCancelUpdateBottom =
      Button(AForm, c.tsUpdateBottom, "btCancelUpdateBottom", kUpdateCancelButton, WizardTexts::kCancel);
  // Neither button takes part in the Tab order.
  for (IButton* button : {c.btUpdateUpdateBottom, c.btCancelUpdateBottom}) {
    button->SetDoubleBuffered(true);
    button->SetTabStop(false);
  }
}

// Ties a page's field to the function that makes the page. Create must fill exactly that field:
// CreatePagesUpTo reads it to see whether the page exists and to report the new one.
struct TPageMaker {
  IPage* TWizardControls::*Page;
  void (*Create)(IForm&, TWizardControls&);
};

// The order of the entries is the order of the pages, so a new page goes in at its designed place,
// not simply at the end.
constexpr TPageMaker kTopPages[] = {{&TWizardControls::tsMain, &CreateMainPage},
                                    {&TWizardControls::tsProgressTop, &CreateProgressTopPage},
                                    {&TWizardControls::tsPromo, &CreatePromoPage},
                                    {&TWizardControls::tsUpdate, &CreateUpdatePage},
                                    {&TWizardControls::tsOnlineAdds, &CreateOnlineAdsPage}};
constexpr TPageMaker kBottomPages[] = {{&TWizardControls::tsInput, &CreateInputPage},
                                       {&TWizardControls::tsProgress, &CreateProgressPage},
                                       {&TWizardControls::tsProgressMarq, &CreateMarqueePage},
                                       {&TWizardControls::tsUpdateBottom, &CreateUpdateBottomPage}};

// The pages of one page control not made yet, in design order, up to and
// including ALast (all of them when ALast is null); returns the pages made.
template <std::size_t N>
void CreatePagesUpTo(IForm& AForm, TWizardControls& c, const TPageMaker (&AMakers)[N], IPage* TWizardControls::*ALast,
                     std::vector<IPage*>& AMade) {
  for (const TPageMaker& maker : AMakers) {
    // Makes a repeated call harmless. After a normal start tsMain is set, so the second pass over
    // the top table skips it and makes the other four.
    if (!(c.*maker.Page)) {
      maker.Create(AForm, c);
      AMade.push_back(c.*maker.Page);
    }
    // Outside the test above, so that the pass also ends at ALast when that page was already
    // there. A null ALast matches no entry, and the whole table is run through.
    if (maker.Page == ALast) return;
  }
}

// The position comes from the bar's bounds through CancelButtonBelow, the rule
// DesignedPageControlsBounds uses as well.
IButton* CancelButton(IForm& AForm, IPage* APage, const char* AName, const TBounds& ABar) {
  IButton* button = Button(AForm, APage, AName, CancelButtonBelow(ABar), WizardTexts::kCancel);
  button->SetDoubleBuffered(true);
  return button;
}

// The window's own properties and its two page controls, without pages.
TWizardControls CreateFormAndPageControls(IForm& AForm) {
  AForm.SetFont(TFontSpec{});
  AForm.SetResizable(false);
  AForm.SetBorderIcons(true, true, false);
  AForm.SetPosition(TFormPosition::poScreenCenter);
  AForm.SetColorBtnFace();
  // The client height is the sum of the two page controls' heights, so that pcTop and pcBottom
  // meet at kTopHeight without a gap.
  AForm.SetClientSize(kClientWidth, kTopHeight + kBottomHeight);

  TWizardControls controls;
  controls.pcTop = PageControl(AForm, "pcTop", TAlign::alTop, TBounds{0, 0, kClientWidth, kTopHeight});
  controls.pcBottom =
      PageControl(AForm, "pcBottom", TAlign::alBottom, TBounds{0, kTopHeight, kClientWidth, kBottomHeight});
  return controls;
}

}  // namespace

TWizardControls CreateStartControls(IForm& AForm, bool AUpdateMode) {
  TWizardControls controls = CreateFormAndPageControls(AForm);
  // Update mode starts on pages near the end of both lists, so it leaves out
  // too little to be worth a second step.
  std::vector<IPage*> made;
  // A normal start makes just tsMain and tsInput; update mode passes null for both tables and gets
  // all nine pages at once. The list of made pages is not needed here and is dropped.
  CreatePagesUpTo(AForm, controls, kTopPages, AUpdateMode ? nullptr : &TWizardControls::tsMain, made);
  CreatePagesUpTo(AForm, controls, kBottomPages, AUpdateMode ? nullptr : &TWizardControls::tsInput, made);
  return controls;
}

// Fills the null page fields of AControls in place and returns only the pages made by this call,
// those of pcTop before those of pcBottom. The result is empty when every page exists, as after a
// start in update mode.
std::vector<IPage*> CreateRemainingPages(IForm& AForm, TWizardControls& AControls) {
  std::vector<IPage*> made;
  CreatePagesUpTo(AForm, AControls, kTopPages, nullptr, made);
  CreatePagesUpTo(AForm, AControls, kBottomPages, nullptr, made);
  return made;
}

// Makes everything but the cancel buttons in one step, which works because all page fields are
// still null.
TWizardControls CreateWizardControls(IForm& AForm) {
  TWizardControls controls = CreateFormAndPageControls(AForm);
  CreateRemainingPages(AForm, controls);
  return controls;
}

// May be called at any stage and more than once: a page not made yet is passed over, and a button
// already there is kept. After a normal start neither progress page exists, so a call then does
// nothing, and another is needed after CreateRemainingPages.
void CreateCancelButtons(IForm& AForm, TWizardControls& AControls) {
  // Uses the bar's present bounds rather than the designed kGauge, so the button follows a bar
  // that has been moved or resized. A set tsProgress implies a set prMain, as CreateProgressPage
  // makes both.
  if (AControls.tsProgress && !AControls.FCancelButton)
    AControls.FCancelButton = CancelButton(AForm, AControls.tsProgress, "FCancelButton", AControls.prMain->Bounds());
  if (AControls.tsProgressMarq && !AControls.FCancelMargButton) {
    AControls.FCancelMargButton =
        CancelButton(AForm, AControls.tsProgressMarq, "FCancelMargButton", AControls.prMainMarquee->Bounds());
    // Only this one leaves the Tab order; FCancelButton keeps its default.
    AControls.FCancelMargButton->SetTabStop(false);
  }
}
