#include "ui/qt/QtPictureDecoder.h"

#include "platform/Exception.h"
#include "ui/qt/QtPicture.h"

TPictureRef TQtPictureDecoder::DecodePng(const std::string& ABytes) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(ABytes.data()), static_cast<int>(ABytes.size()), "PNG"))
    throw EInvalidGraphic("The data is not a PNG picture");
  return std::make_shared<TQtPicture>(std::move(image));
}
