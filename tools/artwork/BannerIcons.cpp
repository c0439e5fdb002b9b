/*
 * Draws one of ten pictograms into a box of any size. PaintBannerIcon maps a 100 x 100 grid onto
 * the box and passes the painter to the helper for the chosen icon, so the helpers use grid units
 * for positions and pen widths alike. They change pen, brush and font freely and rely on
 * PaintBannerIcon to restore the painter. Later shapes cover earlier ones, so the drawing order
 * matters.
 */
#include "BannerIcons.h"

#include <QPainterPath>
#include <cmath>

#include "ArtPainter.h"

namespace art {

namespace {

// Every pictogram is drawn on a 100 x 100 grid.
QPen Stroke(qreal width) { return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void Box(QPainter& p, const QRectF& r) {
  p.setPen(Stroke(4));
  p.setBrush(QColor(255, 255, 255, 40));
  p.drawRoundedRect(r, 3, 3);
  // A short tape line from the middle of the top edge, 35% of the way down: 11.9 units on a box 34
  // high.
  p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + r.height() * 0.35));
}

void Boxes(QPainter& p) {
  Box(p, QRectF(10, 56, 38, 34));
  Box(p, QRectF(52, 56, 38, 34));
  Box(p, QRectF(31, 18, 38, 34));
}

void Barcode(QPainter& p, const QColor& accent) {
  p.setPen(Stroke(4));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(8, 20, 84, 60), 8, 8);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  static const int kWidths[] = {3, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 3, 1, 2};
  qreal x = 19;
  // Even entries are bars and odd ones gaps, with 1.4 added after each. The first bar runs from 19
  // to 25.6 and the next starts at 30.6; the last, at i = 12, ends at 88.6, inside the frame's
  // edge at 92.
  for (int i = 0; i < 14; ++i) {
    if (i % 2 == 0) p.drawRect(QRectF(x, 31, kWidths[i] * 2.2, 38));
    x += kWidths[i] * 2.2 + 1.4;
  }
  // The scan line is centred at y = 50, the middle of the bars, and is drawn last to lie over
  // them.
  p.setBrush(accent.lighter(160));
  p.drawRoundedRect(QRectF(12, 48, 76, 4), 2, 2);
}

void BarChart(QPainter& p, const QColor& accent) {
  p.setPen(Stroke(4));
  p.drawLine(QPointF(12, 88), QPointF(90, 88));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  const qreal heights[] = {26, 40, 34, 58};
  // Bars grow upwards from y = 84, which leaves room for the axis line at 88. The tallest, 58, has
  // its top at 26.
  for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(18 + i * 18, 84 - heights[i], 12, heights[i]), 2, 2);
  p.setPen(Stroke(4));
  const QPolygonF trend({QPointF(16, 50), QPointF(38, 38), QPointF(56, 44), QPointF(86, 14)});
  p.drawPolyline(trend);
  p.setBrush(accent.lighter(150));
  for (const QPointF& pt : trend) p.drawEllipse(pt, 4, 4);
}

// Sized in proportion to r, so one routine serves shops of different shapes: the roof takes the
// top 30%, and the door is 30% of the width and 40% of the height.
void Shop(QPainter& p, const QRectF& r) {
  p.setPen(Stroke(3.5));
  p.setBrush(QColor(255, 255, 255, 40));
  p.drawRect(QRectF(r.left() + 2, r.top() + r.height() * 0.3, r.width() - 4, r.height() * 0.7));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3), 3, 3);
  p.setBrush(Qt::NoBrush);
  const qreal doorW = r.width() * 0.3;
  p.drawRect(QRectF(r.center().x() - doorW / 2, r.bottom() - r.height() * 0.4, doorW, r.height() * 0.4));
}

void Stores(QPainter& p) {
  Shop(p, QRectF(6, 46, 26, 38));
  Shop(p, QRectF(68, 46, 26, 38));
  // Taller than its neighbours but on the same ground line: 20 + 64 and 46 + 38 both make 84.
  Shop(p, QRectF(32, 20, 36, 64));
}

void Reorder(QPainter& p, const QColor& accent) {
  p.setPen(Stroke(5));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one runs from
  // 30 to 310 degrees, and its start, near (81, 32), lies under the arrow head.
  p.drawArc(QRectF(14, 14, 72, 72), 30 * 16, 280 * 16);
  // Arrow head at the open end of the circle.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(88, 16), QPointF(88, 42), QPointF(64, 34)}));
  p.setBrush(accent.lighter(150));
  p.setPen(Stroke(3));
  p.drawRoundedRect(QRectF(36, 38, 28, 24), 3, 3);
}

void LoyaltyCard(QPainter& p, const QColor& accent) {
  p.setPen(Stroke(4));
  p.setBrush(QColor(255, 255, 255, 50));
  p.drawRoundedRect(QRectF(8, 22, 84, 56), 8, 8);
  p.drawLine(QPointF(18, 66), QPointF(46, 66));
  QPainterPath star;
  const QPointF c(66, 46);
  // Ten points 36 degrees apart, alternating between radius 16 and 7, make a five-pointed star.
  // The first is straight up at (66, 30), the second at about (70.1, 40.3).
  for (int i = 0; i < 10; ++i) {
    const qreal radius = (i % 2 == 0) ? 16 : 7;
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const QPointF pt(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(Stroke(2.5));
  p.setBrush(accent.lighter(170));
  p.drawPath(star);
}

void PriceTag(QPainter& p) {
  QPainterPath tag;
  tag.moveTo(6, 50);
  tag.lineTo(30, 24);
  tag.lineTo(94, 24);
  tag.lineTo(94, 76);
  tag.lineTo(30, 76);
  tag.closeSubpath();
  p.setPen(Stroke(4));
  p.setBrush(QColor(255, 255, 255, 50));
  p.drawPath(tag);
  p.drawEllipse(QPointF(24, 50), 4.5, 4.5);
  // Text takes its colour from the pen, not the brush.
  p.setPen(Qt::white);
  p.setFont(SansFont(19, true));
  p.drawText(QRectF(34, 24, 58, 52), Qt::AlignCenter, QStringLiteral("9.99"));
}

void Coins(QPainter& p, const QColor& accent) {
  p.setPen(Stroke(3.5));
  // Stacked from the bottom up, 12 units apart. Each coin is 16 high and overlaps the one below by
  // 4, and the top one, at y = 34, carries the accent.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(i == 3 ? accent.lighter(160) : QColor(255, 255, 255, 60));
    p.drawEllipse(QRectF(10, 70 - i * 12, 44, 16));
  }
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawRoundedRect(QRectF(56, 30, 36, 52), 4, 4);
  p.drawEllipse(QPointF(74, 56), 8, 8);
}

void Backup(QPainter& p) {
  // One outline around the puffs, not one per puff.
  QPainterPath cloud;
  for (const QRectF& puff : {QRectF(12, 42, 30, 30), QRectF(30, 22, 40, 40), QRectF(58, 38, 30, 30)}) {
    QPainterPath part;
    part.addEllipse(puff);
    cloud = cloud.united(part);
  }
  QPainterPath base;
  base.addRoundedRect(QRectF(27, 52, 46, 20), 6, 6);
  cloud = cloud.united(base);
  p.setPen(Stroke(4));
  p.setBrush(QColor(255, 255, 255, 50));
  p.drawPath(cloud);
  p.setPen(Stroke(5));
  p.drawPolyline(QPolygonF({QPointF(38, 50), QPointF(48, 60), QPointF(64, 40)}));
  p.drawLine(QPointF(50, 74), QPointF(50, 90));
  p.drawLine(QPointF(36, 90), QPointF(64, 90));
}

void Support(QPainter& p) {
  p.setPen(Stroke(4));
  p.setBrush(QColor(255, 255, 255, 50));
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(8, 14, 62, 44), 10, 10);
  bubble.moveTo(22, 56);
  bubble.lineTo(18, 72);
  bubble.lineTo(36, 56);
  // The tail starts at y = 56, inside the bubble that ends at 58. Merging the two removes the
  // lines where they overlap.
  p.drawPath(bubble.simplified());
  p.setBrush(QColor(255, 255, 255, 110));
  p.drawRoundedRect(QRectF(44, 46, 48, 34), 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(25 + i * 14, 36), 4, 4);
}

}  // namespace

// A box that is not square stretches the pictogram, as each axis has its own scale.
void PaintBannerIcon(QPainter& p, BannerIcon icon, const QRectF& box, const QColor& accent) {
  p.save();
  p.translate(box.topLeft());
  // Must follow the translation, which is in the caller's units. A box 120 wide gives a factor of
  // 1.2, so a pen of 4 draws 4.8 wide.
  p.scale(box.width() / 100.0, box.height() / 100.0);
  switch (icon) {
    case BannerIcon::Boxes:
      Boxes(p);
      break;
    case BannerIcon::Barcode:
      Barcode(p, accent);
      break;
    case BannerIcon::BarChart:
      BarChart(p, accent);
      break;
    case BannerIcon::Stores:
      Stores(p);
      break;
    case BannerIcon::Reorder:
      Reorder(p, accent);
      break;
    case BannerIcon::LoyaltyCard:
      LoyaltyCard(p, accent);
      break;
    case BannerIcon::PriceTag:
      PriceTag(p);
      break;
    case BannerIcon::Coins:
      Coins(p, accent);
      break;
    case BannerIcon::Backup:
      Backup(p);
      break;
    case BannerIcon::Support:
      Support(p);
      break;
  }
  p.restore();
}

}  // namespace art
