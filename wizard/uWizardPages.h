// Switching the wizard's pages and sizing the window to them: each page
// control's height follows its active page, the client height is their sum,
// and the window keeps its top edge. UI thread only.
#pragma once

#include <functional>

#include "wizard/uPageHeights.h"
#include "wizard/uWizardControls.h"

// Which page of the table a page of the form is.
TTopPage TopPageOf(const TWizardControls& AControls, const IPage* APage);
TBottomPage BottomPageOf(const TWizardControls& AControls, const IPage* APage);
// The lowest controls the heights are measured from, as they stand now.
TPageControlsBounds PageControlsBoundsOf(const TWizardControls& AControls);

class TWizardPages {
 public:
  // The heights a product form may refine; empty answers from the table.
  using THeight = std::function<int(IPage* APage)>;

  TWizardPages(IForm& AForm, const TWizardControls& AControls, THeight ATopHeight = {}, THeight ABottomHeight = {});

  // Always sizes again, even for the page that shows already.
  void ShowTopPage(IPage* APage);
  // Does nothing for the page that shows already; the bottom page control is
  // hidden while it switches, and shown again whatever happens meanwhile.
  void ShowBottomPage(IPage* APage);
  void AdjustPageHeights();

  int GetTopPageHeight(IPage* APage) const;
  int GetBottomPageHeight(IPage* APage) const;

 private:
  IForm& FForm;
  const TWizardControls& FControls;
  THeight FTopHeight;
  THeight FBottomHeight;
};
