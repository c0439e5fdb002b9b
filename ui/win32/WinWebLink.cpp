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

void TWinWebLink::DrawOverNative(HDC ADC) {
  HWND window = Window();
  if (!FCore.Focused() || (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) return;
  // A pixel clear of the text where the control has room for it.
  RECT box = TextBox(), client;
  InflateRect(&box, 1, 1);
  GetClientRect(window, &client);
  IntersectRect(&box, &box, &client);
  // The dotted pattern takes the DC's colours; the static's painting left its own.
  SetTextColor(ADC, RGB(0, 0, 0));
  SetBkColor(ADC, RGB(255, 255, 255));
  DrawFocusRect(ADC, &box);
}

void TWinWebLink::FocusLookChanged() {
  // The static control has no focus look of its own and would not repaint.
  InvalidateShown(Window(), TRUE);
}
