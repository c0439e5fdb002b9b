// A top-level window of the Win32 backend and the owner of its controls. The
// window procedure reports WM_MOVING, WM_KILLFOCUS, WM_ACTIVATEAPP and
// WM_SYSCOMMAND to OnWindowMessage once it handled them. Closing, by the
// close box or Close(), asks OnCloseQuery and hides the window. A modal run
// disables the main form until it ends. UI thread only; a form is not
// destroyed from inside one of its own handlers.
#pragma once

#include <memory>
#include <vector>

#include "ui/Ui.h"
#include "ui/win32/WinBalloonHint.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"

class TWinUi;

class TWinForm : public TWinControl<IForm> {
 public:
  // AUi (may be null) knows the main form that owns this one and that
  // poMainFormCenter centres on.
  TWinForm(const std::string& AName, TWinUi* AUi);
  ~TWinForm() override;

  // A form's bounds are its client area on the screen.
  TBounds Bounds() const override;
  void SetBounds(const TBounds& ABounds) override;
  void SetVisible(bool AVisible) override;

  std::string Caption() const override;
  void SetCaption(const std::string& ACaption) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientSize(int AWidth, int AHeight) override;
  void SetOuterSize(int AWidth, int AHeight) override;
  void SetResizable(bool AResizable) override;
  void SetBorderIcons(bool ASystemMenu, bool AMinimize, bool AMaximize) override;
  void SetPosition(TFormPosition APosition) override { FPosition = APosition; }
  void SetColorBtnFace() override { FContainer.SetColour(GetSysColor(COLOR_BTNFACE)); }
  void ApplySkin(const std::string& ASkin) override;

  void Show() override;
  void Hide() override;
  void Close() override;
  // Raises std::logic_error for a window already on screen, as only a hidden
  // one can become modal.
  TModalResult ShowModal() override;
  void SetModalResult(TModalResult AResult) override;

  IPageControl* CreatePageControl(IControl* AParent, const std::string& AName) override;
  ILabel* CreateLabel(IControl* AParent, const std::string& AName) override;
  IWebLink* CreateWebLink(IControl* AParent, const std::string& AName) override;
  IImage* CreateImage(IControl* AParent, const std::string& AName) override;
  ICheckBox* CreateCheckBox(IControl* AParent, const std::string& AName) override;
  IButton* CreateButton(IControl* AParent, const std::string& AName) override;
  IGauge* CreateGauge(IControl* AParent, const std::string& AName) override;
  IMarquee* CreateMarquee(IControl* AParent, const std::string& AName) override;
  IMemo* CreateMemo(IControl* AParent, const std::string& AName) override;
  IPanel* CreatePanel(IControl* AParent, const std::string& AName) override;
  IBalloonHint* BalloonHint() override { return &FHint; }

  // Takes a control made for this form (a page control's page).
  template <class TControl>
  TControl* Adopt(std::unique_ptr<TControl> AControl) {
    TControl* control = AControl.get();
    FWinControls.push_back(control);
    FControls.push_back(std::move(AControl));
    return control;
  }
  int NextControlId() { return FNextId++; }
  // Every control without a font of its own takes its parent's again.
  void ApplyInheritedFonts();

  TWinContainer* Container() override { return &FContainer; }
  bool ContainerMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult) override;
  void ContainerMessageHandled(UINT AMessage) override;

 private:
  TWinPlace PlaceOn(IControl* AParent);
  template <class TControl>
  TControl* Create(IControl* AParent, const std::string& AName) {
    return Adopt(std::make_unique<TControl>(PlaceOn(AParent), AName));
  }
  bool CloseQuery();
  // The main form, when it is another form: this one's owner.
  HWND MainWindow() const;
  void PlaceOnFirstShow();
  void ChangeStyle(DWORD ASet, DWORD AClear);
  void ApplyClientSize(int AWidth, int AHeight);
  void Restyle() override;
  void DpiChanged(const RECT& ASuggested);

  TWinUi* FUi;
  TWinContainer FContainer;
  // The controls outlive the window, which goes first and takes theirs along.
  std::vector<std::unique_ptr<IControl>> FControls;
  std::vector<IWinControl*> FWinControls;
  TWinBalloonHint FHint;
  TFormPosition FPosition = TFormPosition::poDesigned;
  bool FShownOnce = false;
  bool FPainted = false;
  int FNextId = 1000;
  TModalResult FModalResult = TModalResult::mrNone;
  bool FInModalRun = false;
  HWND FDisabledOwner = nullptr;
};
