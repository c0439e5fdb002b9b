// A picture on a form: centred or in the top-left corner, stretched to the
// control's bounds or not, drawn over the parent's background or its own.
// UI thread only.
#pragma once

#include <QLabel>

#include "ui/qt/QtControl.h"

class TQtImage : public TQtControl<IImage> {
 public:
  TQtImage(TQtPlace APlace, const std::string& AName);

  // Takes pictures of TQtPictureDecoder; raises std::invalid_argument for others.
  void SetPicture(TPictureRef APicture) override;
  TPictureRef Picture() const override { return FPicture; }
  void SetCenter(bool ACenter) override;
  void SetStretch(bool AStretch) override;
  void SetTransparent(bool ATransparent) override;

 private:
  QLabel* FImage;
  TPictureRef FPicture;
};
