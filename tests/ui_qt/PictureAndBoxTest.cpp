// PNG decoding through Qt, and what only Qt's boxes have.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>

#include "QtTestSupport.h"
#include "platform/Exception.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

QByteArray Encoded(const char* AFormat, int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, AFormat);
  return bytes;
}

TEST(PictureDecoder, DecodesPngAndRaisesForAnythingElse) {
  const QByteArray png = Encoded("PNG", 106, 106);
  const struct {
    const char* Name;
    QByteArray Bytes;
    bool Decodes;
  } cases[] = {
      {"PNG", png, true},
      {"empty", QByteArray(), false},
      {"garbage", QByteArray("definitely not a picture"), false},
      {"cut short", png.left(png.size() / 2), false},
      {"a picture, but not PNG", Encoded("BMP", 4, 4), false},
  };
  TQtPictureDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Decodes) {
      const TPictureRef picture = decoder.DecodePng(c.Bytes.toStdString());
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->Width(), 106);
      EXPECT_EQ(picture->Height(), 106);
    } else {
      EXPECT_THROW(decoder.DecodePng(c.Bytes.toStdString()), EInvalidGraphic);
    }
  }
}

// Qt appends an application display name to every window's title; the
// application's title must not become one. (The boxes' shared cases are in
// tests/ui_contract/BoxContract.cpp.)
TEST(BoxTest, TheApplicationsTitleLeavesQtsDisplayNameAlone) {
  const QString displayName = QGuiApplication::applicationDisplayName();
  TQtUi ui;
  ui.SetApplicationTitle("Update - Tillwright for Quayline");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
}

}  // namespace
