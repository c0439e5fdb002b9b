// Pages stacked without tabs: they change only from code. The pages fill the
// page control and only the active one shows; the first page added becomes
// the active one. UI thread only.
#pragma once

#include <vector>

#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"

class TWinPage;

class TWinPageControl : public TWinControl<IPageControl> {
 public:
  TWinPageControl(TWinPlace APlace, const std::string& AName);

  // The page belongs to the form, like every control.
  IPage* AddPage(const std::string& AName) override;
  IPage* ActivePage() const override { return FActive; }
  // A page of another page control changes nothing.
  void SetActivePage(IPage* APage) override;

  TWinContainer* Container() override { return &FContainer; }
  bool ContainerMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult) override;

 private:
  void FitPages();

  TWinContainer FContainer;
  std::vector<TWinPage*> FPages;
  IPage* FActive = nullptr;
};
