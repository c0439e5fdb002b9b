// A check box; OnClick follows the user's click or blank key, not a change in
// code. With a skin that styles its section ("CHECKBOX") it is owner-drawn:
// the indicator in the skin's colours (at rest, under the mouse, checked,
// disabled) with a tick when checked, and the caption in the skin's text
// colour; it then keeps its own checked state. UI thread only.
#pragma once

#include "ui/win32/WinControl.h"

class TWinCheckBox : public TWinControl<ICheckBox> {
 public:
  TWinCheckBox(TWinPlace APlace, const std::string& AName);

  bool Checked() const override;
  void SetChecked(bool AChecked) override;
  void SetCaption(const std::string& ACaption) override;

  void Command(WORD ACode) override;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  void Restyle() override;
  void HoverChanged() override;
  bool NativeClick() const override { return true; }
  bool PaintsEverything() const override { return FOwnerDrawn; }

 private:
  std::string FCaption;
  bool FOwnerDrawn = false;
  bool FChecked = false;
};
