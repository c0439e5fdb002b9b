// A design font (ui/Controls.h) as a GDI font at a window's DPI: a negative
// height is the character height in pixels at 96 dpi, a positive one the cell
// height, both scaled to the DPI. Any thread.
#pragma once

#include "ui/Controls.h"
#include "ui/win32/WinGdi.h"

TGdi<HFONT> CreateDesignFont(const TFontSpec& AFont, int ADpi);
