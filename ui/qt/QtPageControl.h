// Pages stacked without tabs: they change only from code. UI thread only.
#pragma once

#include <QStackedWidget>
#include <vector>

#include "ui/qt/QtControl.h"

class TQtPage;

class TQtPageControl : public TQtControl<IPageControl> {
 public:
  TQtPageControl(TQtPlace APlace, const std::string& AName);

  // The page belongs to the form, like every control.
  IPage* AddPage(const std::string& AName) override;
  IPage* ActivePage() const override;
  void SetActivePage(IPage* APage) override;

 private:
  QStackedWidget* FStack;
  std::vector<TQtPage*> FPages;
};
