/*
 * Switches the pages of the wizard's two stacked page controls and fits both, and the window, to
 * what they show. A page pointer is matched to its table entry, the table works out a height from
 * control bounds, and AdjustPageHeights applies both heights together. Bounds and page pointers
 * are read anew from the shared controls at each switch, so pages made later count from then on.
 */
#include "wizard/uWizardPages.h"

#include "wizard/uFormDesign.h"

// The null test comes first because pages not made yet are null in AControls, and a null APage
// would match one of them.
TTopPage TopPageOf(const TWizardControls& AControls, const IPage* APage) {
  if (!APage) return TTopPage::None;
  if (APage == AControls.tsMain) return TTopPage::tsMain;
  if (APage == AControls.tsProgressTop) return TTopPage::tsProgressTop;
  if (APage == AControls.tsPromo) return TTopPage::tsPromo;
  if (APage == AControls.tsUpdate) return TTopPage::tsUpdate;
  if (APage == AControls.tsOnlineAdds) return TTopPage::tsOnlineAdds;
  return TTopPage::None;
}

TBottomPage BottomPageOf(const TWizardControls& AControls, const IPage* APage) {
  if (!APage) return TBottomPage::None;
  if (APage == AControls.tsInput) return TBottomPage::tsInput;
  if (APage == AControls.tsProgress) return TBottomPage::tsProgress;
  if (APage == AControls.tsProgressMarq) return TBottomPage::tsProgressMarq;
  if (APage == AControls.tsUpdateBottom) return TBottomPage::tsUpdateBottom;
  return TBottomPage::None;
}

TPageControlsBounds PageControlsBoundsOf(const TWizardControls& AControls) {
  // A page not made yet (its controls come after the first paint) measures
  // as its controls will stand when they are made: where the design puts them.
  const auto bounds = [](const IControl* AControl, const TBounds& ADesigned) {
    return AControl ? AControl->Bounds() : ADesigned;
  };
  TPageControlsBounds result;
  result.Image2 = bounds(AControls.Image2, FormDesign::kImage2);
  result.DownloadButton = bounds(AControls.btDownload, FormDesign::kDownloadButton);
  result.CancelButton = bounds(AControls.FCancelButton, FormDesign::CancelButtonBelow(FormDesign::kGauge));
  result.Marquee = bounds(AControls.prMainMarquee, FormDesign::kMarquee);
  result.MarqueeCancelButton = bounds(AControls.FCancelMargButton, FormDesign::CancelButtonBelow(FormDesign::kMarquee));
  // A button not made yet counts as visible; once made, its real state decides.
  result.MarqueeCancelVisible = !AControls.FCancelMargButton || AControls.FCancelMargButton->Visible();
  result.UpdateCancelButton = bounds(AControls.btCancelUpdateBottom, FormDesign::kUpdateCancelButton);
  return result;
}

// AControls is kept by reference, so it must outlive this object.
TWizardPages::TWizardPages(IForm& AForm, const TWizardControls& AControls, THeight ATopHeight, THeight ABottomHeight)
    : FForm(AForm), FControls(AControls), FTopHeight(std::move(ATopHeight)), FBottomHeight(std::move(ABottomHeight)) {}

void TWizardPages::ShowTopPage(IPage* APage) {
  FControls.pcTop->SetActivePage(APage);
  AdjustPageHeights();
}

void TWizardPages::ShowBottomPage(IPage* APage) {
  IPageControl* pages = FControls.pcBottom;
  // Progress reports ask for the same page repeatedly; this spares a hide, resize and show each
  // time.
  if (pages->ActivePage() == APage) return;
  pages->SetVisible(false);
  struct TShowAgain {
    IPageControl* Pages;
    ~TShowAgain() { Pages->SetVisible(true); }
  } showAgain{pages};
  pages->SetActivePage(APage);
  AdjustPageHeights();
}

void TWizardPages::AdjustPageHeights() {
  IPageControl* top = FControls.pcTop;
  IPageControl* bottom = FControls.pcBottom;
  // A control without an active page keeps its present height. With heights of 200 and 120, the
  // bottom control starts at 200 and the client area is 320 high.
  int topHeight = top->Bounds().Height;
  int bottomHeight = bottom->Bounds().Height;
  if (IPage* page = top->ActivePage()) topHeight = FTopHeight ? FTopHeight(page) : GetTopPageHeight(page);
  if (IPage* page = bottom->ActivePage())
    bottomHeight = FBottomHeight ? FBottomHeight(page) : GetBottomPageHeight(page);
  const int width = FForm.ClientWidth();
  top->SetBounds(TBounds{0, 0, width, topHeight});
  bottom->SetBounds(TBounds{0, topHeight, width, bottomHeight});
  // The window keeps its top-left corner: it is not centred again.
  FForm.SetClientSize(width, topHeight + bottomHeight);
}

int TWizardPages::GetTopPageHeight(IPage* APage) const {
  return TopPageHeight(TopPageOf(FControls, APage), PageControlsBoundsOf(FControls));
}

// AdjustPageHeights asks before setting new bounds, so the last argument is still the height from
// before the switch.
int TWizardPages::GetBottomPageHeight(IPage* APage) const {
  return BottomPageHeight(BottomPageOf(FControls, APage), PageControlsBoundsOf(FControls),
                          FControls.pcBottom->Bounds().Height);
}
