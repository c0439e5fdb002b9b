// A multi-line plain text over an edit control. Any line break of the text
// given (CR LF, a lone CR or a lone LF) breaks a line, and the text comes back
// with CR LF breaks, as the edit control keeps it. Word wrap and the scroll
// bars are styles an edit control takes only when it is made, so changing
// them makes its window anew. UI thread only.
#pragma once

#include "ui/win32/WinControl.h"

class TWinMemo : public TWinControl<IMemo> {
 public:
  TWinMemo(TWinPlace APlace, const std::string& AName);

  std::string Text() const override;
  void SetText(const std::string& AText) override;
  void SetReadOnly(bool AReadOnly) override;
  void SetWordWrap(bool AWordWrap) override;
  void SetVerticalScrollBarOnly() override;

  // A read-only edit control would take the dialog colour; a text to read stays on the window colour.
  HBRUSH ControlColour(HDC ADC) override;

 private:
  DWORD Style() const;
  void Remake();

  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FVerticalOnly = false;
};
