// A top-level window of the Qt backend and the owner of its controls. The
// window reports moves (Moving), losing the focus or being deactivated
// (KillFocus), the application's activation changing (ActivateApp) and its
// state changing, such as being minimised (SysCommand), each after Qt handled
// it. Closing, by the close box or Close(), asks OnCloseQuery. UI thread
// only; a form is not destroyed from inside one of its own handlers.
#pragma once

#include <QEventLoop>
#include <memory>
#include <vector>

#include "ui/Ui.h"
#include "ui/qt/QtBalloonHint.h"
#include "ui/qt/QtControl.h"

class TFormWindow;
class TQtUi;

class TQtForm : public TQtControl<IForm> {
 public:
  // AUi (may be null) knows the main form that poMainFormCenter centres on.
  TQtForm(const std::string& AName, TQtUi* AUi);
  ~TQtForm() override;

  std::string Caption() const override;
  void SetCaption(const std::string& ACaption) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientSize(int AWidth, int AHeight) override;
  void SetOuterSize(int AWidth, int AHeight) override;
  void SetResizable(bool AResizable) override;
  void SetBorderIcons(bool ASystemMenu, bool AMinimize, bool AMaximize) override;
  void SetPosition(TFormPosition APosition) override { FPosition = APosition; }
  void SetColorBtnFace() override;
  void ApplySkin(const std::string& ASkin) override;

  void Show() override;
  void Hide() override;
  void Close() override;
  // Raises EInvalidOperation for a window already on screen, as only a hidden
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
  IBalloonHint* BalloonHint() override { return FHint.get(); }

  // Takes a control made for this form (a page control's page).
  template <class TControl>
  TControl* Adopt(std::unique_ptr<TControl> AControl) {
    TControl* control = AControl.get();
    FControls.push_back(std::move(AControl));
    return control;
  }

  // From the window.
  bool CloseQuery();
  void WindowMessage(std::uint32_t AMessage);
  void WindowHidden();
  // The window's first paint event: OnFirstPaint follows once the paint
  // (its controls' too) is flushed to the screen.
  void WindowPainted();

 private:
  TQtPlace PlaceOn(IControl* AParent);
  template <class TControl>
  TControl* Create(IControl* AParent, const std::string& AName) {
    return Adopt(std::make_unique<TControl>(PlaceOn(AParent), AName));
  }
  // True when the window centres on the screen.
  bool PlaceOnFirstShow();

  TQtUi* FUi;
  // The controls go after the window and with it every widget they speak for.
  std::vector<std::unique_ptr<IControl>> FControls;
  std::unique_ptr<TFormWindow> FWindow;
  std::unique_ptr<TQtBalloonHint> FHint;
  TFormPosition FPosition = TFormPosition::poDesigned;
  // The size SetOuterSize asked for, frame included; empty when none.
  QSize FOuterSize;
  // Sizes the client area so that the frame it has now fits FOuterSize.
  void ApplyOuterSize();
  bool FShownOnce = false;
  bool FResizable = true;
  TModalResult FModalResult = TModalResult::mrNone;
  QEventLoop* FModalLoop = nullptr;
};
