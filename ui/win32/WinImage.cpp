/*
 * The setters only record state and invalidate; DrawItem decides everything at paint time. It
 * fills the background, works out the target rectangle, then blends the picture over it by its
 * alpha. A picture shown at another size than its own goes through a scaled copy, which is kept
 * between paints so that repainting does not scale again.
 */
#include "ui/win32/WinImage.h"

#include <stdexcept>

#include "ui/win32/WinContainer.h"
#include "ui/win32/WinForm.h"
#include "ui/win32/WinPaint.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinPicture.h"
#include "ui/win32/WinPictureScale.h"

TWinImage::TWinImage(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, AName, false);
}

void TWinImage::SetPicture(TPictureRef APicture) {
  // Null passes and clears the picture. The check comes before any member changes, so a rejected
  // picture leaves the old one showing.
  if (APicture && !dynamic_cast<const TWinPicture*>(APicture.get()))
    throw std::invalid_argument("The picture was not decoded by this user interface");
  FPicture = std::move(APicture);
  FScaled.reset();
  // The copy is matched by address, and a new picture may be allocated where the old one was;
  // without this reset it could be taken for the old one.
  FScaledFrom = nullptr;
  InvalidateShown(Window(), FALSE);
}

void TWinImage::SetCenter(bool ACenter) {
  FCenter = ACenter;
  InvalidateShown(Window(), FALSE);
}

void TWinImage::SetStretch(bool AStretch) {
  FStretch = AStretch;
  InvalidateShown(Window(), FALSE);
}

void TWinImage::SetTransparent(bool ATransparent) {
  FTransparent = ATransparent;
  InvalidateShown(Window(), FALSE);
}

bool TWinImage::DrawItem(const DRAWITEMSTRUCT& AItem) {
  TBufferedPaint paint(AItem.hDC, AItem.rcItem);
  HDC dc = paint.DC();
  const RECT area = paint.Area();
  const TWinContainer* parent = FCore.Place().Container;
  TWinContainer* form = FCore.Place().Form ? FCore.Place().Form->Container() : nullptr;
  const COLORREF background = FTransparent && parent ? parent->Background()
                              : form                 ? form->Background()
                                                     : GetSysColor(COLOR_BTNFACE);
  FillSolid(dc, area, background);
  const auto* picture = dynamic_cast<const TWinPicture*>(FPicture.get());
  if (!picture) return true;
  const int width = area.right - area.left, height = area.bottom - area.top;
  // A picture's pixels are design pixels, as the control's bounds are: at
  // 150 % it grows by half, as the control around it did.
  const int dpi = FCore.Dpi();
  const int shownWidth = FStretch ? width : ToDevice(picture->Width(), dpi);
  const int shownHeight = FStretch ? height : ToDevice(picture->Height(), dpi);
  RECT target{area.left, area.top, area.left + shownWidth, area.top + shownHeight};
  // A picture larger than the control gets a negative offset and loses both sides equally: 140
  // pixels in 100 start at -20.
  if (FCenter && !FStretch) OffsetRect(&target, (width - shownWidth) / 2, (height - shownHeight) / 2);
  HBITMAP bitmap = picture->Bitmap();
  int bitmapWidth = picture->Width(), bitmapHeight = picture->Height();
  if (shownWidth != bitmapWidth || shownHeight != bitmapHeight) {
    // The key is stored even when scaling yields nothing, so a failed copy is not tried again
    // until the picture or the shown size changes.
    if (FScaledFrom != picture || FScaledWidth != shownWidth || FScaledHeight != shownHeight) {
      FScaled = ScaledBitmap(*picture, shownWidth, shownHeight);
      FScaledFrom = picture;
      FScaledWidth = shownWidth;
      FScaledHeight = shownHeight;
    }
    // Without memory for a smooth copy, the picture is stretched as it is.
    if (FScaled) bitmap = FScaled.get(), bitmapWidth = shownWidth, bitmapHeight = shownHeight;
  }
  HDC source = CreateCompatibleDC(dc);
  if (!source) return true;
  const HGDIOBJ previous = SelectObject(source, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, target.left, target.top, shownWidth, shownHeight, source, 0, 0, bitmapWidth, bitmapHeight, blend);
  // The bitmap belongs to the picture or to FScaled and outlives this context, so it is deselected
  // first: GDI cannot delete a bitmap that is still selected.
  SelectObject(source, previous);
  DeleteDC(source);
  return true;
}
