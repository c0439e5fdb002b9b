/*
 * Turns a TFontSpec into a QFont sized in pixels, whichever sign its height has.
 */
#include "ui/qt/QtFont.h"

#include <cmath>

namespace {
// Tahoma's ascent plus descent over its em square: (2049 + 423) / 2048.
constexpr double kCellPerCharacterHeight = 1.207;
}  // namespace

QFont QtFontOf(const TFontSpec& AFont) {
  QFont font(QString::fromStdString(AFont.Family));
  // A height of -11 gives 11 pixels; 16 gives 16 / 1.207 = 13.26, rounded to 13.
  const int pixels =
      AFont.Height < 0 ? -AFont.Height : static_cast<int>(std::lround(AFont.Height / kCellPerCharacterHeight));
  // Qt accepts only pixel sizes above 0, so a height of 0 becomes 1.
  font.setPixelSize(pixels > 0 ? pixels : 1);
  font.setBold(AFont.Bold);
  font.setUnderline(AFont.Underline);
  return font;
}
