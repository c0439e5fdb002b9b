// A picture decoded by the Windows Imaging Component, as image controls of
// this backend draw it: a top-down 32-bit DIB section with premultiplied
// alpha, ready for AlphaBlend. Immutable once made; any thread.
#pragma once

#include <windows.h>

#include "platform/Picture.h"
#include "ui/win32/WinGdi.h"

class TWinPicture : public TPicture {
 public:
  // Takes ABitmap, a DIB section of AWidth x AHeight.
  TWinPicture(TGdi<HBITMAP> ABitmap, int AWidth, int AHeight)
      : FBitmap(std::move(ABitmap)), FWidth(AWidth), FHeight(AHeight) {}
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  HBITMAP Bitmap() const { return FBitmap.get(); }

 private:
  TGdi<HBITMAP> FBitmap;
  int FWidth;
  int FHeight;
};
