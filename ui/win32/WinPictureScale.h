// Pictures at another size than their own, as the monitor's DPI asks: a
// smooth filter, so that a logo at 150 % looks like the logo, not like its
// pixels doubled here and there. AlphaBlend alone would stretch by repeating
// pixels. UI thread for the bitmaps; the pixel filter is pure.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/win32/WinGdi.h"
#include "ui/win32/WinPicture.h"

// Premultiplied BGRA pixels, rows top-down, resampled with a tent filter that
// widens with the reduction, so that enlarging blends neighbours and
// reducing averages every source pixel it covers.
std::vector<std::uint32_t> ScalePixels(const std::vector<std::uint32_t>& ASource, int AWidth, int AHeight,
                                       int ANewWidth, int ANewHeight);

// A new top-down 32-bit DIB section of APicture at AWidth x AHeight; null when
// GDI has no memory for it.
TGdi<HBITMAP> ScaledBitmap(const TWinPicture& APicture, int AWidth, int AHeight);
