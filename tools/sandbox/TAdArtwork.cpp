/*
 * Paints each banner into an in-memory image and returns it encoded as PNG; the ad number selects
 * the colours, the slogan and the background figure. Nothing is cached here: TSandbox paints the
 * whole set in its constructor and its request handlers serve the stored bytes.
 */
#include "TAdArtwork.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The format is named explicitly because a memory buffer has no file extension to infer it from.
std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

struct TScheme {
  QColor From, To, Accent;
  const char* Line;
};

// Indexed by ad number minus one, so the table needs at least kAdCount entries.
const TScheme kSchemes[] = {
    {QColor(0x12, 0x4e, 0x78), QColor(0x2a, 0x9d, 0x8f), QColor(0xe9, 0xc4, 0x6a), "Count your stock in half the time"},
    {QColor(0x6a, 0x1b, 0x4d), QColor(0xd6, 0x45, 0x5d), QColor(0xff, 0xe0, 0x8a), "Receipts your customers keep"},
    {QColor(0x23, 0x3d, 0x1f), QColor(0x7c, 0xb5, 0x18), QColor(0xf4, 0xf1, 0xde), "Weekly sales at a glance"},
};

}  // namespace

std::string TAdArtwork::Banner(int ad) {
  // Ads count from 1: ad 1 gives (1 - 1 + 3) % 3 = 0 and ad 3 gives 2. Adding kAdCount keeps ad 0
  // from producing index -1.
  const TScheme& s = kSchemes[(ad - 1 + kAdCount) % kAdCount];
  QImage image(500, 175, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 500, 175);
  background.setColorAt(0, s.From);
  background.setColorAt(1, s.To);
  QPainterPath card;
  card.addRoundedRect(QRectF(0.5, 0.5, 499, 174), 14, 14);
  p.fillPath(card, background);

  // A different figure per ad, so the rotation is visible at a glance.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  // Sizes run 40, 62, 84, 106, 128, and the squares share the corner (470, 150). The translucent
  // fills add up where they overlap, so the figure grows brighter towards that corner.
  for (int i = 0; i < 5; ++i) {
    const int size = 40 + 22 * i;
    const QRectF r(470 - size, 150 - size, size, size);
    if (ad == 1) p.drawEllipse(r);
    if (ad == 2) p.drawRoundedRect(r, 8, 8);
    if (ad == 3) p.drawPolygon(QPolygonF({r.bottomLeft(), r.topRight(), r.bottomRight()}));
  }

  // Text is drawn with the pen, which was switched off for the figures.
  p.setPen(s.Accent);
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(38);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(26, 22, 460, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sandbox ad %1").arg(ad));
  QFont line = title;
  line.setPixelSize(20);
  line.setBold(false);
  p.setFont(line);
  p.setPen(Qt::white);
  p.drawText(QRect(26, 78, 460, 30), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(s.Line));
  QFont small = line;
  small.setPixelSize(12);
  p.setFont(small);
  p.setPen(QColor(255, 255, 255, 200));
  p.drawText(QRect(26, 138, 460, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Served by the Tillwright sandbox on 127.0.0.1 - not a real advertisement"));
  p.end();
  return Png(image);
}

std::string TAdArtwork::Pixel() {
  QImage image(1, 1, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, so the fill is what makes it transparent.
  image.fill(Qt::transparent);
  return Png(image);
}
