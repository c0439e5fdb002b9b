// The form's hint window: a tracking tooltip with the balloon style, its stem
// at the middle of the bottom edge of one of the form's controls. Tooltips
// never take the focus or the activation, so the form stays as it was. With a
// skin that styles "HINT" it takes the skin's background and text colours.
// UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Controls.h"

class IWinControl;

class TWinBalloonHint : public IBalloonHint {
 public:
  // AForm's window owns the hint's window, made when first shown.
  explicit TWinBalloonHint(IWinControl& AForm) : FForm(AForm) {}
  ~TWinBalloonHint() override;
  TWinBalloonHint(const TWinBalloonHint&) = delete;
  TWinBalloonHint& operator=(const TWinBalloonHint&) = delete;

  // At the form when AAt is null or not a control of this backend.
  void Show(IControl* AAt, const std::string& AText) override;
  void Hide() override;
  bool Showing() const override;
  std::string Text() const override { return FText; }

  HWND Window() const { return FWindow; }
  void Restyle();

 private:
  bool Make();

  IWinControl& FForm;
  HWND FWindow = nullptr;
  std::string FText;
  bool FShowing = false;
};
