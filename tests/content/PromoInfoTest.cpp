#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "content/uPromoInfo.h"
#include "platform/Exception.h"

namespace {

// A folder of banners "PROMO_1".."PROMO_<count>", each a distinct colour.
class PromoFolder {
 public:
  explicit PromoFolder(int count) {
    for (int i = 1; i <= count; ++i) {
      QImage picture(500, 175, QImage::Format_ARGB32);
      picture.fill(QColor::fromHsv((i * 35) % 360, 200, 200));
      picture.save(Path(i), "PNG");
    }
  }
  QString Prefix() const { return FDir.path() + QLatin1Char('/'); }
  QString Path(int index) const { return Prefix() + QStringLiteral("PROMO_%1").arg(index); }

 private:
  QTemporaryDir FDir;
};

std::vector<int> NextIndexes(TPromoInfo& list, int calls) {
  std::vector<int> indexes;
  for (int i = 0; i < calls; ++i) {
    TPromoInfoItem* item = list.GetNextPromo();
    indexes.push_back(item ? item->Index : 0);
  }
  return indexes;
}

TEST(PromoInfo, EmptyListHandsOutNothingAndRestsAtZero) {
  TPromoInfo list;
  EXPECT_EQ(list.PromotionCount(), 0);
  EXPECT_EQ(list.LastPromoIndex, -1);
  EXPECT_EQ(list.GetNextPromo(), nullptr);
  EXPECT_EQ(list.LastPromoIndex, 0);
  EXPECT_EQ(list.GetNextPromo(), nullptr);
  EXPECT_EQ(list.LastPromoIndex, 0);
}

TEST(PromoInfo, OneItemIsHandedOutEveryTime) {
  PromoFolder folder(1);
  TPromoInfo list(folder.Prefix());
  list.AddItems(1);
  EXPECT_EQ(NextIndexes(list, 3), (std::vector<int>{1, 1, 1}));
}

TEST(PromoInfo, TenItemsCycleAndPicturesStayDecoded) {
  PromoFolder folder(10);
  TPromoInfo list(folder.Prefix());
  list.AddItems(10);
  ASSERT_EQ(list.PromotionCount(), 10);
  // The pictures are decoded once: the files are no longer needed.
  for (int i = 1; i <= 10; ++i) QFile::remove(folder.Path(i));

  EXPECT_EQ(NextIndexes(list, 11), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
  TPromoInfoItem* second = list.GetNextPromo();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Index, 2);
  const QImage shown = second->AssignPromo();
  EXPECT_EQ(shown.size(), QSize(500, 175));
  EXPECT_EQ(shown.pixelColor(10, 10).rgb(), QColor::fromHsv(70, 200, 200).rgb());
}

TEST(PromoInfo, CallerSetIndexContinuesAfterThatPosition) {
  PromoFolder folder(10);
  TPromoInfo list(folder.Prefix());
  list.AddItems(10);
  const struct {
    int setTo;
    int expectedIndex;
  } cases[] = {{0, 2}, {9, 1}, {4, 6}, {-1, 1}};
  for (const auto& c : cases) {
    list.LastPromoIndex = c.setTo;
    TPromoInfoItem* item = list.GetNextPromo();
    ASSERT_NE(item, nullptr) << "set to " << c.setTo;
    EXPECT_EQ(item->Index, c.expectedIndex) << "set to " << c.setTo;
  }
}

TEST(PromoInfo, FurtherAddItemsGoOnNumbering) {
  PromoFolder folder(3);
  TPromoInfo list(folder.Prefix());
  list.AddItems(0);
  list.AddItems(-2);
  EXPECT_EQ(list.PromotionCount(), 0);
  list.AddItems(2);
  list.AddItems(1);
  EXPECT_EQ(NextIndexes(list, 3), (std::vector<int>{1, 2, 3}));
}

TEST(PromoInfo, BadPictureStopsAddItemsAndKeepsTheItemsBefore) {
  PromoFolder folder(2);
  {
    TPromoInfo list(folder.Prefix());
    EXPECT_THROW(list.AddItems(5), EResNotFound);
    EXPECT_EQ(list.PromotionCount(), 2);
  }

  // A truncated PNG and a picture of another format are equally unusable.
  QImage bmp(4, 4, QImage::Format_RGB32);
  bmp.fill(Qt::red);
  const std::function<void(const QString&)> breakers[] = {
      [](const QString& path) {
        QFile png(path);
        ASSERT_TRUE(png.open(QIODevice::ReadWrite));
        png.resize(40);
      },
      [&bmp](const QString& path) {
        QFile::remove(path);
        ASSERT_TRUE(bmp.save(path, "BMP"));
      },
  };
  for (const auto& breakPicture : breakers) {
    PromoFolder broken(3);
    breakPicture(broken.Path(2));
    TPromoInfo list(broken.Prefix());
    EXPECT_THROW(list.AddItems(3), EInvalidGraphic);
    ASSERT_EQ(list.PromotionCount(), 1);
    EXPECT_EQ(list.GetNextPromo()->Index, 1);
  }
}

#ifdef TW_HAVE_RESOURCES
TEST(PromoInfo, BuiltInBannersAreTenPicturesOfTheBannerSize) {
  TPromoInfo list;
  ASSERT_NO_THROW(list.AddItems(10));
  for (int i = 1; i <= 10; ++i) {
    TPromoInfoItem* item = list.GetNextPromo();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Index, i);
    EXPECT_EQ(item->ImageGraphic.size(), QSize(500, 175)) << "PROMO_" << i;
  }
  EXPECT_THROW(list.AddItems(1), EResNotFound);
}
#endif

}  // namespace
