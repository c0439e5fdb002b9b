// The built-in pictures and texts: present under their bare names, and in the
// formats the wizard and its banner list rely on.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Exception.h"
#include "platform/Resources.h"

namespace {

// The resource's bytes as Qt holds them, for the checks made with Qt's decoders.
QByteArray ResourceBytes(const QString& AName) {
  // Both conversions carry the length along, so the zero bytes inside a PNG do not cut the data
  // short.
  return QByteArray::fromStdString(LoadResourceBytes(AName.toStdString()));
}

QString Promo(int n) { return QStringLiteral("PROMO_%1").arg(n); }

TEST(BuiltInResources, EveryNameIsThereWithoutInitialisingAnything) {
  QStringList names{QStringLiteral("MI_SKIN"), QStringLiteral("WELCOME"), QStringLiteral("LicenseAgreement"),
                    QStringLiteral("ServiceLevelAgreement")};
  for (int n = 1; n <= 10; ++n) names << Promo(n);
  for (const QString& name : names) {
    // Two routes are checked for each name: Qt's own resource lookup here and LoadResourceBytes on
    // the next line.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + name)) << qPrintable(name);
    EXPECT_FALSE(ResourceBytes(name).isEmpty()) << qPrintable(name);
  }
  EXPECT_FALSE(QFile::exists(QStringLiteral(":/PROMO_11"))) << "ten banners, no more";
}

TEST(BuiltInResources, OnlyBareNamesAreFound) {
  // The first name is well formed but absent; the others are empty or carry a folder, a prefix or
  // a parent step. Each must end in EResNotFound rather than in empty bytes.
  for (const char* name : {"PROMO_11", "", "skin/check.png", ":/MI_SKIN", "../MI_SKIN"})
    EXPECT_THROW(ResourceBytes(QString::fromLatin1(name)), EResNotFound) << name;
}

struct TPngHeader {
  // The defaults stand for "not a PNG". The last two are -1 because 0 is a legal colour type,
  // while no stored byte can read as -1.
  std::uint32_t Width = 0, Height = 0;
  int BitDepth = -1, ColourType = -1;
};

// The IHDR fields, read from the bytes: a decoder would hide what the file stores.
TPngHeader ReadPngHeader(const QByteArray& png) {
  TPngHeader h;
  // 29 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and 13 of IHDR data.
  // Checking this first keeps the fixed offsets below inside the array.
  if (png.size() < 29 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR") return h;
  // The width follows signature, length and type: 8 + 4 + 4 = 16. PNG stores numbers high byte
  // first, so 00 00 01 F4 reads as 500.
  h.Width = qFromBigEndian<std::uint32_t>(png.constData() + 16);
  h.Height = qFromBigEndian<std::uint32_t>(png.constData() + 20);
  // Going through unsigned char keeps a byte above 0x7F from turning negative and passing for the
  // -1 default.
  h.BitDepth = static_cast<unsigned char>(png[24]);
  h.ColourType = static_cast<unsigned char>(png[25]);
  return h;
}

// PNG colour type 6 is true colour with an alpha channel.
constexpr int kRgba = 6;

TEST(BuiltInPictures, BannersAre500By175Rgba8AndDecode) {
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(qPrintable(Promo(n)));
    const QByteArray bytes = ResourceBytes(Promo(n));
    const TPngHeader h = ReadPngHeader(bytes);
    EXPECT_EQ(h.Width, 500u);
    EXPECT_EQ(h.Height, 175u);
    EXPECT_EQ(h.BitDepth, 8);
    EXPECT_EQ(h.ColourType, kRgba);
    // The header can be right while the picture data behind it is damaged, so the whole image is
    // decoded as well.
    const QImage image = QImage::fromData(bytes, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(500, 175));
  }
}

TEST(BuiltInPictures, LogoFitsBothImagePlacesOnATransparentBackground) {
  const QByteArray bytes = ResourceBytes(QStringLiteral("WELCOME"));
  const TPngHeader h = ReadPngHeader(bytes);
  EXPECT_EQ(h.BitDepth, 8);
  EXPECT_EQ(h.ColourType, kRgba);
  const QImage logo = QImage::fromData(bytes, "PNG");
  ASSERT_FALSE(logo.isNull());
  // The upper limit holds for both sides, the lower one for the width alone, so a wide, flat logo
  // still passes.
  EXPECT_LE(logo.width(), 106);
  EXPECT_LE(logo.height(), 106);
  EXPECT_GE(logo.width(), 90) << "too small to fill its place";
  for (const QPoint corner : {QPoint(0, 0), QPoint(logo.width() - 1, 0), QPoint(0, logo.height() - 1),
                              QPoint(logo.width() - 1, logo.height() - 1)})
    EXPECT_EQ(qAlpha(logo.pixel(corner)), 0) << corner.x() << "," << corner.y();
  EXPECT_GT(qAlpha(logo.pixel(logo.width() / 2, logo.height() / 2)), 200) << "the mark itself is opaque";
}

// Mean difference per channel (0..255) of two pictures shrunk to a coarse grid,
// so that only differences a viewer would notice count.
double VisibleDifference(const QImage& a, const QImage& b) {
  // Both pictures end up 50 by 18 whatever their shape, so one pair of coordinates addresses the
  // same spot in each.
  const QImage sa =
      a.convertToFormat(QImage::Format_ARGB32).scaled(50, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage sb =
      b.convertToFormat(QImage::Format_ARGB32).scaled(50, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  for (int y = 0; y < sa.height(); ++y)
    for (int x = 0; x < sa.width(); ++x) {
      const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  // Averages over 3 channels and 50 * 18 cells, 2700 values; alpha is left out. Two flat pictures
  // that differ by 30 in red alone score 30 * 900 / 2700 = 10, which is below the 12 asked of
  // banners.
  return sum / (3.0 * sa.width() * sa.height());
}

TEST(BuiltInPictures, EveryBannerLooksDifferentFromEveryOther) {
  std::vector<QImage> banners;
  for (int n = 1; n <= 10; ++n) banners.push_back(QImage::fromData(ResourceBytes(Promo(n)), "PNG"));
  // Starting j after i compares each pair once and no banner with itself: 45 pairs for ten
  // banners.
  for (std::size_t i = 0; i < banners.size(); ++i)
    for (std::size_t j = i + 1; j < banners.size(); ++j)
      EXPECT_GT(VisibleDifference(banners[i], banners[j]), 12.0) << "PROMO_" << i + 1 << " and PROMO_" << j + 1;
}

struct TAgreementText {
  const char* Name;
  const char* TitleWord;
  qsizetype MinSize, MaxSize;  // "about 9 KB" and "about 8.5 KB"
};

TEST(BuiltInAgreements, AreAsciiWithCrLfBreaksNoByteOrderMarkAndATitleFirst) {
  const TAgreementText texts[] = {
      {"LicenseAgreement", "LICENCE AGREEMENT", 8400, 9800},
      {"ServiceLevelAgreement", "SERVICE LEVEL AGREEMENT", 7900, 9300},
  };
  for (const TAgreementText& t : texts) {
    SCOPED_TRACE(t.Name);
    const QByteArray bytes = ResourceBytes(QString::fromLatin1(t.Name));
    EXPECT_GE(bytes.size(), t.MinSize);
    EXPECT_LE(bytes.size(), t.MaxSize);
    for (const char* bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) EXPECT_FALSE(bytes.startsWith(bom));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      // Tabs are refused too. ASSERT ends the test at the first bad byte instead of reporting
      // thousands.
      ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " at " << i;
      if (c == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
      }
      if (c == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
      }
    }
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GE(lines.size(), 3);
    // The split took the LF and left the CR, which is dropped here. The loop above has shown that
    // a CR precedes each LF, so the line is not empty.
    const QByteArray title = lines[0].chopped(1);
    EXPECT_TRUE(title.contains(t.TitleWord)) << title.constData();
    EXPECT_LE(title.size(), 60);
    EXPECT_EQ(title, title.trimmed());
    EXPECT_EQ(lines[1], "\r") << "an empty line under the title";
  }
}

}  // namespace
