/*
 * Builds the pages on a stack widget and has the form adopt each one, keeping a plain pointer
 * beside it so that the stack's current widget can be matched back to its page.
 */
#include "ui/qt/QtPageControl.h"

#include <algorithm>

#include "ui/qt/QtForm.h"
#include "ui/qt/QtPage.h"

TQtPageControl::TQtPageControl(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
  FStack = Make<QStackedWidget>(AName);
}

IPage* TQtPageControl::AddPage(const std::string& AName) {
  TQtPlace place = FCore.Place();
  place.Parent = this;
  place.ParentWidget = FStack;
  auto* page = FCore.Place().Form->Adopt(std::make_unique<TQtPage>(place, AName));
  FStack->addWidget(page->Widget());
  FPages.push_back(page);
  return page;
}

IPage* TQtPageControl::ActivePage() const {
  QWidget* current = FStack->currentWidget();
  const auto page = std::find_if(FPages.begin(), FPages.end(),
                                 [current](TQtPage* APage) { return current && APage->Widget() == current; });
  return page == FPages.end() ? nullptr : *page;
}

void TQtPageControl::SetActivePage(IPage* APage) {
  QWidget* page = QtWidgetOf(APage);
  // A widget that is not in this stack is ignored, and the current page stays.
  if (page && FStack->indexOf(page) >= 0) FStack->setCurrentWidget(page);
}
