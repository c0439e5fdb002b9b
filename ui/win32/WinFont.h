// A design font (ui/Controls.h) as a GDI font at a window's DPI: a negative
// height is the character height in pixels at 96 dpi, a positive one the cell
// height, both scaled to the DPI. Any thread.
#pragma once

#include "ui/Controls.h"
#include "ui/win32/WinGdi.h"

TGdi<HFONT> CreateDesignFont(const TFontSpec& AFont, int ADpi);

// The same font, made once per font and DPI and kept for the rest of the run:
// every control of a form asks for one of a handful of fonts, and asks again
// whenever a font it inherits may have changed. UI thread only; the handle
// stays valid until the program ends and is never deleted by its users.
HFONT SharedDesignFont(const TFontSpec& AFont, int ADpi);
