/*
 * Creates the pages as child windows, keeps them at the size of the client area and switches which
 * one shows. FPages and FActive only point to the pages, which the form adopts.
 */
#include "ui/win32/WinPageControl.h"

#include <algorithm>

#include "ui/win32/WinForm.h"
#include "ui/win32/WinPage.h"

TWinPageControl::TWinPageControl(TWinPlace APlace, const std::string& AName) : TWinControl(APlace), FContainer(*this) {
  Make(TWinContainer::ChildClass(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, AName, false);
}

IPage* TWinPageControl::AddPage(const std::string& AName) {
  // A copy of the control's own place, redirected so that the page becomes a child of this window.
  TWinPlace place = FCore.Place();
  place.Parent = this;
  place.Container = &FContainer;
  place.ParentWindow = Window();
  auto* page = FCore.Place().Form->Adopt(std::make_unique<TWinPage>(place, AName));
  FPages.push_back(page);
  FitPages();
  if (!FActive) SetActivePage(page);
  return page;
}

void TWinPageControl::SetActivePage(IPage* APage) {
  const auto page = std::find(FPages.begin(), FPages.end(), APage);
  // A null page is not in the list either, so it changes nothing.
  if (page == FPages.end()) return;
  FActive = *page;
  // The new page shows before the old one hides, so the control never stands empty.
  ShowWindow((*page)->Window(), SW_SHOWNA);
  for (TWinPage* other : FPages)
    if (other != *page) ShowWindow(other->Window(), SW_HIDE);
}

void TWinPageControl::FitPages() {
  // In device pixels: a round trip through design pixels could lose one.
  RECT client;
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  GetClientRect(Window(), &client);
  for (TWinPage* page : FPages)
    SetWindowPos(page->Window(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWinPageControl::ContainerMessage(UINT AMessage, WPARAM, LPARAM, LRESULT&) {
  if (AMessage == WM_SIZE) FitPages();
  return false;
}
