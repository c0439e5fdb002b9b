/*
 * Shows a decoded picture in a QLabel and keeps the reference it was given, so that Picture
 * returns the same object. Centring, stretching and transparency are settings of the label and
 * hold for later pictures too.
 */
#include "ui/qt/QtImage.h"

#include <QPixmap>
#include <stdexcept>

#include "ui/qt/QtPicture.h"

TQtImage::TQtImage(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
  FImage = Make<QLabel>(AName);
  SetCenter(false);
}

void TQtImage::SetPicture(TPictureRef APicture) {
  if (!APicture) {
    FImage->clear();
    FPicture.reset();
    return;
  }
  const auto* picture = dynamic_cast<const TQtPicture*>(APicture.get());
  // Thrown before anything changes, so the former picture stays both shown and stored.
  if (!picture) throw std::invalid_argument("The picture was not decoded by this user interface");
  FImage->setPixmap(QPixmap::fromImage(picture->Image()));
  FPicture = std::move(APicture);
}

void TQtImage::SetCenter(bool ACenter) {
  FImage->setAlignment(ACenter ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void TQtImage::SetStretch(bool AStretch) { FImage->setScaledContents(AStretch); }

void TQtImage::SetTransparent(bool ATransparent) { FImage->setAttribute(Qt::WA_TranslucentBackground, ATransparent); }
