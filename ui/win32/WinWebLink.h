// A label that shows a web address as a link: underlined at rest as well as
// under the mouse, in link blue, with the hand cursor. A click reaches
// OnClick; opening the address is the handler's business. In focus it shows
// the system's focus rectangle around its text, unless the window hides its
// keyboard cues (UISF_HIDEFOCUS). UI thread only.
#pragma once

#include "ui/win32/WinLabelBase.h"

class TWinWebLink : public TWinLabelBase<IWebLink> {
 public:
  TWinWebLink(TWinPlace APlace, const std::string& AName);

  std::string Url() const override { return FUrl; }
  void SetUrl(const std::string& AUrl) override { FUrl = AUrl; }
  // Whatever the font, the link stays underlined.
  void SetFont(const TFontSpec& AFont) override;
  HBRUSH ControlColour(HDC ADC) override;
  bool DrawsOverNative() const override { return true; }
  void DrawOverNative(HDC ADC) override;
  void FocusLookChanged() override;

 private:
  std::string FUrl;
};
