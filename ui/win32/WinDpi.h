// Design pixels (96 dots per inch, as every position and size of the form is
// given) and the device pixels of a window. The edition is per-monitor DPI
// aware: a window's DPI comes from GetDpiForWindow where the system has it
// (Windows 10 1607 on), else from the screen; Wine answers 96. Any thread.
#pragma once

#include <windows.h>

#include "ui/Controls.h"

inline constexpr int kDesignDpi = 96;

int DpiOf(HWND AWindow);
inline int ToDevice(int ADesign, int ADpi) { return MulDiv(ADesign, ADpi, kDesignDpi); }
inline int ToDesign(int ADevice, int ADpi) { return MulDiv(ADevice, kDesignDpi, ADpi); }
RECT ToDevice(const TBounds& ABounds, int ADpi);
TBounds ToDesign(const RECT& ARect, int ADpi);
// The window rectangle around a client rectangle, with the frame metrics of ADpi.
void AdjustWindowRectForDpi(RECT& ARect, DWORD AStyle, DWORD AExStyle, int ADpi);
