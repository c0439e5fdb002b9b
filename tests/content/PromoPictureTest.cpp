// The banner list with the Linux edition's decoder: real PNG files, ones that
// do not decode, and the banners the program carries.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "content/uPromoInfo.h"
#include "platform/Exception.h"
#include "ui/qt/QtPicture.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

// A folder of banners "PROMO_1".."PROMO_<count>", each a distinct colour.
class PromoFolder {
 public:
  // The hue is 35 degrees per banner, taken round the circle: banner 1 has 35, banner 10 has 350
  // and banner 11 would have 25.
  explicit PromoFolder(int count) {
    for (int i = 1; i <= count; ++i) {
      QImage picture(500, 175, QImage::Format_ARGB32);
      picture.fill(QColor::fromHsv((i * 35) % 360, 200, 200));
      picture.save(Path(i), "PNG");
    }
  }
  QString Path(int index) const { return FDir.path() + QStringLiteral("/PROMO_%1").arg(index); }
  // The source copies the folder's path, not the folder, so the PromoFolder must live as long as
  // the source is used: its files go with it. Each call opens the file anew and sees changes made
  // to it since.
  TPromoSource Source() const {
    return [dir = FDir.path()](const std::string& name) {
      QFile file(dir + QLatin1Char('/') + QString::fromStdString(name));
      if (!file.open(QIODevice::ReadOnly)) throw EResNotFound("Resource " + name + " not found");
      return file.readAll().toStdString();
    };
  }

 private:
  QTemporaryDir FDir;
};

class PromoPicture : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = SetPictureDecoder(&FDecoder); }
  void TearDown() override { SetPictureDecoder(FPrevious); }
  // The cast is to a reference, so a picture of another decoder raises std::bad_cast instead of
  // giving null. The result is a reference too: the picture has to be kept alive by someone while
  // it is used.
  static const QImage& ImageOf(const TPictureRef& picture) { return dynamic_cast<const TQtPicture&>(*picture).Image(); }

 private:
  TQtPictureDecoder FDecoder;
  IPictureDecoder* FPrevious = nullptr;
};

TEST_F(PromoPicture, PicturesAreDecodedOnceAndShowTheirBanner) {
  PromoFolder folder(10);
  TPromoInfo list(folder.Source());
  list.AddItems(10);
  // The pictures are decoded once: the files are no longer needed.
  for (int i = 1; i <= 10; ++i) QFile::remove(folder.Path(i));
  // This turn goes to PROMO_1 and is only there to get past it.
  list.GetNextPromo();
  TPromoInfoItem* second = list.GetNextPromo();
  ASSERT_NE(second, nullptr);
  const QImage& shown = ImageOf(second->AssignPromo());
  EXPECT_EQ(shown.size(), QSize(500, 175));
  // PROMO_2 was filled with hue 2 * 35 = 70, so the colour proves that the second item shows the
  // second file.
  EXPECT_EQ(shown.pixelColor(10, 10).rgb(), QColor::fromHsv(70, 200, 200).rgb());
}

TEST_F(PromoPicture, ATruncatedPngOrAnotherFormatIsBroken) {
  QImage bmp(4, 4, QImage::Format_RGB32);
  bmp.fill(Qt::red);
  // The breakers return void because ASSERT_TRUE can only be used in such functions. A failed
  // assertion leaves just the lambda, not the test.
  const std::function<void(const QString&)> breakers[] = {
      [](const QString& path) {
        QFile png(path);
        ASSERT_TRUE(png.open(QIODevice::ReadWrite));
        // Forty bytes hold the 8-byte PNG signature and the 25-byte header chunk, so the file
        // still starts like a PNG but has no complete picture data.
        png.resize(40);
      },
      [&bmp](const QString& path) {
        // The bitmap takes over the banner's name. It is a sound picture, so it is refused for its
        // format and not for damage.
        QFile::remove(path);
        ASSERT_TRUE(bmp.save(path, "BMP"));
      },
  };
  for (const auto& breakPicture : breakers) {
    // Each breaker gets a new folder, so the damage done by one does not reach the next.
    PromoFolder broken(3);
    breakPicture(broken.Path(2));
    TPromoInfo list(broken.Source());
    EXPECT_THROW(list.AddItems(3), EInvalidGraphic);
    ASSERT_EQ(list.PromotionCount(), 1);
    EXPECT_EQ(list.GetNextPromo()->Index, 1);
  }
}

#ifdef TW_HAVE_RESOURCES
TEST_F(PromoPicture, BuiltInBannersAreTenPicturesOfTheBannerSize) {
  TPromoInfo list;
  ASSERT_NO_THROW(list.AddItems(10));
  for (int i = 1; i <= 10; ++i) {
    TPromoInfoItem* item = list.GetNextPromo();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Index, i);
    EXPECT_EQ(ImageOf(item->ImageGraphic).size(), QSize(500, 175)) << "PROMO_" << i;
  }
  // Numbering goes on after the ten items, so this asks for PROMO_11, which the program does not
  // carry.
  EXPECT_THROW(list.AddItems(1), EResNotFound);
}
#endif

}  // namespace
