// The Win32 backend of the user interface: forms, the main form, the
// application title and the message boxes (MessageBox). A question box with
// an owner is centred on it; without one, and the warning box, stand where
// the system puts them; the warning is owned by the main form while that is
// on screen. Each box is modal to its owner, or to all the thread's windows
// when it has none. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Ui.h"

class TWinUi : public IUi {
 public:
  // Loads the common controls this backend uses.
  TWinUi();

  std::unique_ptr<IForm> CreateForm(const std::string& AName) override;
  void SetMainForm(IForm* AForm) override { FMainForm = AForm; }
  IForm* MainForm() const override { return FMainForm; }
  void SetApplicationTitle(const std::string& ATitle) override { FTitle = ATitle; }
  const std::string& ApplicationTitle() const { return FTitle; }
  // Titled with the owner's caption, else the application's title.
  bool AskYesNo(IForm* AOwner, const std::string& AText) override;
  void ShowWarning(const std::string& AText) override;

  // A box as MessageBox gets it.
  struct TBox {
    HWND Owner = nullptr;
    std::wstring Text;
    std::wstring Title;
    UINT Type = 0;
    // Centred on the owner rather than where the system puts it.
    bool CentredOnOwner = false;
  };
  // A test's stand-in for the user: called with the box instead of showing
  // it, it returns the button pressed (IDYES, IDNO, IDOK). Empty shows boxes
  // again; returns the previous one.
  using TBoxPresenter = std::function<int(const TBox& ABox)>;
  TBoxPresenter SetBoxPresenter(TBoxPresenter APresenter);

 private:
  int Run(const TBox& ABox);

  IForm* FMainForm = nullptr;
  std::string FTitle;
  TBoxPresenter FPresenter;
};
