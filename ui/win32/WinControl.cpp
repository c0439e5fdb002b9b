/*
 * Gives controls their defaults: text drawn transparently over the parent container's brush, and a
 * full repaint on restyle.
 */
#include "ui/win32/WinControl.h"

#include "ui/win32/WinContainer.h"

HBRUSH IWinControl::ControlColour(HDC ADC) {
  const TWinContainer* parent = Core().Place().Container;
  if (!parent) return nullptr;
  SetBkMode(ADC, TRANSPARENT);
  return parent->BackgroundBrush();
}

void IWinControl::Restyle() {
  if (HWND window = Window()) InvalidateShown(window, TRUE);
}
