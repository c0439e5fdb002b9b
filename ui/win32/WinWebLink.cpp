#include "ui/win32/WinWebLink.h"

TWinWebLink::TWinWebLink(TWinPlace APlace, const std::string& AName) : TWinLabelBase(APlace, AName) {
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
