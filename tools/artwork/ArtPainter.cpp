/*
 * Supplies the font, blank canvas and painter settings that the drawing code shares. LoadFonts
 * stores a family name in gFamily and SansFont reads it, so LoadFonts must succeed before any text
 * is drawn; until then the family name is empty.
 */
#include "ArtPainter.h"

#include <QFontDatabase>
#include <QStringList>

namespace art {

namespace {
QString gFamily;
}

bool LoadFonts() {
  static const char* const kFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  for (const char* face : kFaces) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    // The last face loaded wins. Both files are expected to give one family, within which setBold
    // picks the weight.
    gFamily = families.first();
  }
  return true;
}

QFont SansFont(int pixelSize, bool bold) {
  QFont font(gFamily);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Hinting moves glyphs by whole pixels and makes the rendering depend on the machine.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QImage TransparentCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

void PrepareSmooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

}  // namespace art
