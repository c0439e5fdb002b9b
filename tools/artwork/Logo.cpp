/*
 * Draws the shop mark and a white check mark as vector shapes on transparent images. PaintLogoMark
 * works on a 100 x 100 grid scaled to the caller's box and uses the outline from AwningPath twice,
 * first as a shape to fill and then as a clip for the stripes. Later shapes cover earlier ones, so
 * the drawing order matters.
 */
#include "Logo.h"

#include <QPainterPath>

#include "ArtPainter.h"

namespace art {

namespace {

QPainterPath AwningPath() {
  constexpr int kScallops = 5;
  constexpr qreal kLeft = 5, kRight = 95, kTop = 16, kEdge = 38;
  const qreal width = (kRight - kLeft) / kScallops;
  QPainterPath path;
  path.moveTo(kLeft, kEdge);
  path.lineTo(kLeft + 4, kTop);
  path.lineTo(kRight - 4, kTop);
  path.lineTo(kRight, kEdge);
  // Scallops from right to left, each a half circle hanging under the edge.
  for (int i = kScallops - 1; i >= 0; --i) {
    const qreal x = kLeft + i * width;
    // Angle 0 is the right end and a negative sweep runs clockwise through the bottom: the first
    // arc goes from (95, 38) to (77, 38).
    path.arcTo(QRectF(x, kEdge - width / 2, width, width), 0, -180);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

void PaintLogoMark(QPainter& p, const QRectF& box) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 100.0, box.height() / 100.0);
  p.setPen(Qt::NoPen);

  // Shop body and the roof bar the awning hangs from.
  p.setBrush(kBrandTeal);
  p.drawRoundedRect(QRectF(11, 34, 78, 62), 9, 9);
  p.setBrush(kBrandTealDark);
  p.drawRoundedRect(QRectF(3, 8, 94, 10), 5, 5);

  const QPainterPath awning = AwningPath();
  p.setBrush(QColor(0xfd, 0xfb, 0xf7));
  p.drawPath(awning);
  p.save();
  p.setClipPath(awning);
  p.setBrush(kBrandCoral);
  // The stripes start at x = 5, 41 and 77, so they cover scallops 0, 2 and 4 exactly.
  for (int i = 0; i < 5; i += 2) p.drawRect(QRectF(5 + i * 18, 10, 18, 50));
  // Drops the clip, which ends at y = 47 and would hide the letter below it.
  p.restore();

  // The door panel carries the initial.
  p.setPen(Qt::white);
  p.setFont(SansFont(44, true));
  p.drawText(QRectF(11, 50, 78, 46), Qt::AlignCenter, QStringLiteral("T"));
  p.restore();
}

QImage RenderLogo(int size) {
  QImage image = TransparentCanvas(size, size);
  QPainter p(&image);
  PrepareSmooth(p);
  PaintLogoMark(p, QRectF(1, 1, size - 2, size - 2));
  return image;
}

QImage RenderCheckMark(int size) {
  QImage image = TransparentCanvas(size, size);
  QPainter p(&image);
  PrepareSmooth(p);
  QPen pen(Qt::white, size / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const qreal s = size;
  p.drawPolyline(QPolygonF({QPointF(s * 0.22, s * 0.52), QPointF(s * 0.42, s * 0.72), QPointF(s * 0.78, s * 0.30)}));
  return image;
}

}  // namespace art
