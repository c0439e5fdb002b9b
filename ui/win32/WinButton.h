// A push button. Enter pushes the focused button at once; the blank key
// pushes it when released. With a skin that styles its section ("BUTTON") it
// is owner-drawn in the skin's colours: face, text and border, and the faces
// under the mouse, pressed and disabled, and the border with the focus.
// UI thread only.
#pragma once

#include "ui/win32/WinControl.h"

class TWinButton : public TWinControl<IButton> {
 public:
  TWinButton(TWinPlace APlace, const std::string& AName);

  std::string Caption() const override { return FCaption; }
  void SetCaption(const std::string& ACaption) override;

  void Command(WORD ACode) override;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  void Restyle() override;
  void HoverChanged() override;
  bool NativeClick() const override { return true; }
  bool ClicksOnEnter() const override { return true; }
  bool PaintsEverything() const override { return FOwnerDrawn; }

 private:
  std::string FCaption;
  bool FOwnerDrawn = false;
};
