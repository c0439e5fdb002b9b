// A picture on a form, over an owner-drawn static control: in the top-left
// corner or centred, at its own size or stretched to the control's bounds,
// blended over its parent's colour when transparent and over the form's
// colour otherwise. UI thread only.
#pragma once

#include "ui/win32/WinControl.h"
#include "ui/win32/WinGdi.h"

class TWinImage : public TWinControl<IImage> {
 public:
  TWinImage(TWinPlace APlace, const std::string& AName);

  // Takes pictures of TWicPictureDecoder; raises std::invalid_argument for others.
  void SetPicture(TPictureRef APicture) override;
  TPictureRef Picture() const override { return FPicture; }
  void SetCenter(bool ACenter) override;
  void SetStretch(bool AStretch) override;
  void SetTransparent(bool ATransparent) override;

  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  bool PaintsEverything() const override { return true; }

 private:
  TPictureRef FPicture;
  // The picture at the size last drawn, when that is not its own; remade
  // when the picture, the DPI or a stretched control's size changes.
  TGdi<HBITMAP> FScaled;
  const TPicture* FScaledFrom = nullptr;
  int FScaledWidth = 0;
  int FScaledHeight = 0;
  bool FCenter = false;
  bool FStretch = false;
  bool FTransparent = false;
};
