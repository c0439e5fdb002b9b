// The Tillwright mark: a shop front with a striped awning and a "T" on its
// door panel. Drawn on a 100 x 100 grid scaled into any square.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace art {

inline const QColor kBrandTeal(0x0f, 0x7b, 0x6c);
inline const QColor kBrandTealDark(0x0a, 0x55, 0x4b);
inline const QColor kBrandCoral(0xf2, 0x8c, 0x45);

void PaintLogoMark(QPainter& p, const QRectF& box);
// The start-page logo: the mark on a transparent square of size x size.
QImage RenderLogo(int size);
// The skin's check mark for ticked boxes: white on transparent.
QImage RenderCheckMark(int size);

}  // namespace art
