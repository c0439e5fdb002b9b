#include "ui/win32/WinWebLink.h"

// A link is reached with Tab, as in a browser, so that Enter and Space can follow it.
TWinWebLink::TWinWebLink(TWinPlace APlace, const std::string& AName) : TWinLabelBase(APlace, AName, true) {
  SetCursor(TCursorKind::crHandPoint);
  SetFont(Font());
}

void TWinWebLink::SetFont(const TFontSpec& AFont) {
  TFontSpec font = AFont;
  font.Underline = true;
  TWinLabelBase::SetFont(font);
}

HBRUSH TWinWebLink::ControlColour(HDC ADC) {
  SetTextColor(ADC, RGB(0, 0, 238));
  return TWinLabelBase::ControlColour(ADC);
}
