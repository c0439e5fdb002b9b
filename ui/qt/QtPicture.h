// A picture decoded by Qt, as image controls of this backend show it.
#pragma once

#include <QImage>

#include "platform/Picture.h"

class TQtPicture : public TPicture {
 public:
  explicit TQtPicture(QImage AImage) : FImage(std::move(AImage)) {}
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  const QImage& Image() const { return FImage; }

 private:
  QImage FImage;
};
