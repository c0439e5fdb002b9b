/*
 * Turns a page and its controls' bounds into a height, either a fixed number or the bottom of the
 * page's lowest control plus a margin.
 */
#include "wizard/uPageHeights.h"

#include "wizard/uFormDesign.h"

namespace {

// A control ending at 100 gives a page 118 high.
int HeightBelow(const TBounds& ALowest) { return ALowest.Bottom() + kPageBottomMargin; }

}  // namespace

// Both progress pages' cancel buttons are derived from the bar above them, as CreateCancelButtons
// does for the real ones.
TPageControlsBounds DesignedPageControlsBounds() {
  TPageControlsBounds bounds;
  bounds.Image2 = FormDesign::kImage2;
  bounds.DownloadButton = FormDesign::kDownloadButton;
  bounds.CancelButton = FormDesign::CancelButtonBelow(FormDesign::kGauge);
  bounds.Marquee = FormDesign::kMarquee;
  bounds.MarqueeCancelButton = FormDesign::CancelButtonBelow(FormDesign::kMarquee);
  bounds.UpdateCancelButton = FormDesign::kUpdateCancelButton;
  return bounds;
}

// Only the update page is measured; the others have fixed heights, whatever bounds are passed.
int TopPageHeight(TTopPage APage, const TPageControlsBounds& AControls) {
  switch (APage) {
    case TTopPage::tsMain:
    case TTopPage::tsProgressTop:
      return 145;
    case TTopPage::tsPromo:
    case TTopPage::tsOnlineAdds:
      return 185;
    case TTopPage::tsUpdate:
      return HeightBelow(AControls.Image2);
    case TTopPage::None:
      break;
  }
  return 0;
}

int BottomPageHeight(TBottomPage APage, const TPageControlsBounds& AControls, int ACurrentHeight) {
  switch (APage) {
    case TBottomPage::tsInput:
      return HeightBelow(AControls.DownloadButton);
    case TBottomPage::tsProgress:
      return HeightBelow(AControls.CancelButton);
    // With the button hidden the page ends below the marquee itself, so it gets lower.
    case TBottomPage::tsProgressMarq:
      // The installation hides the marquee page's cancel button for the rest of the run.
      return HeightBelow(AControls.MarqueeCancelVisible ? AControls.MarqueeCancelButton : AControls.Marquee);
    case TBottomPage::tsUpdateBottom:
      return HeightBelow(AControls.UpdateCancelButton);
    case TBottomPage::None:
      break;
  }
  // Returning the present height leaves the control as it is instead of collapsing it to 0.
  return ACurrentHeight;
}
