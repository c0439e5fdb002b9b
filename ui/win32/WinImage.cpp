#include "ui/win32/WinImage.h"

#include <stdexcept>

#include "ui/win32/WinContainer.h"
#include "ui/win32/WinForm.h"
#include "ui/win32/WinPaint.h"
#include "ui/win32/WinPicture.h"

TWinImage::TWinImage(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, AName, false);
}

void TWinImage::SetPicture(TPictureRef APicture) {
  if (APicture && !dynamic_cast<const TWinPicture*>(APicture.get()))
    throw std::invalid_argument("The picture was not decoded by this user interface");
  FPicture = std::move(APicture);
  InvalidateRect(Window(), nullptr, FALSE);
}

void TWinImage::SetCenter(bool ACenter) {
  FCenter = ACenter;
  InvalidateRect(Window(), nullptr, FALSE);
}

void TWinImage::SetStretch(bool AStretch) {
  FStretch = AStretch;
  InvalidateRect(Window(), nullptr, FALSE);
}

void TWinImage::SetTransparent(bool ATransparent) {
  FTransparent = ATransparent;
  InvalidateRect(Window(), nullptr, FALSE);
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
  RECT target{area.left, area.top, area.left + picture->Width(), area.top + picture->Height()};
  if (FStretch) {
    target = area;
  } else if (FCenter) {
    OffsetRect(&target, (width - picture->Width()) / 2, (height - picture->Height()) / 2);
  }
  HDC source = CreateCompatibleDC(dc);
  if (!source) return true;
  const HGDIOBJ previous = SelectObject(source, picture->Bitmap());
  SetStretchBltMode(dc, HALFTONE);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, 0, 0,
             picture->Width(), picture->Height(), blend);
  SelectObject(source, previous);
  DeleteDC(source);
  return true;
}
