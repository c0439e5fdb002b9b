#include "ui/qt/QtPictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/Exception.h"
#include "ui/qt/QtPicture.h"

TPictureRef TQtPictureDecoder::DecodePng(const std::string& ABytes) {
  QByteArray bytes = QByteArray::fromRawData(ABytes.data(), static_cast<qsizetype>(ABytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // PNG only: the built-in reader decodes it, and without guessing the format
  // no image plugin (GIF, JPEG, ...) is loaded to be asked, which the first
  // picture of the start-up would otherwise pay for.
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  QImage image;
  if (!reader.read(&image)) throw EInvalidGraphic("The data is not a PNG picture");
  return std::make_shared<TQtPicture>(std::move(image));
}
