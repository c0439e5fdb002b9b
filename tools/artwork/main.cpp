// Writes the start-page logo, the ten banners and the skin's check mark into a
// resources folder given on the command line.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "ArtPainter.h"
#include "Banners.h"
#include "Logo.h"

namespace {

bool Save(const QImage& image, const QString& path) {
  if (image.save(path, "PNG")) {
    std::printf("wrote %s\n", qPrintable(path));
    return true;
  }
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Must come before the application object, which loads the platform plugin. The offscreen one
  // needs no display; a value already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked only now because Qt takes its own options, such as -platform, out of argc.
  if (argc != 2) {
    std::fprintf(stderr, "usage: tw_artwork <resources folder>\n");
    return 2;
  }
  if (!art::LoadFonts()) {
    std::fprintf(stderr, "the DejaVu fonts (fonts-dejavu-core) are missing\n");
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath makes missing parents too, so the resources folder itself need not exist yet.
  if (!out.mkpath(QStringLiteral("images")) || !out.mkpath(QStringLiteral("skin"))) {
    std::fprintf(stderr, "cannot create the output folders\n");
    return 1;
  }

  bool ok = Save(art::RenderLogo(104), out.filePath(QStringLiteral("images/WELCOME.png")));
  // Save stands left of the && so that one failed file does not stop the rest, while a single
  // failure still turns the exit code to 1.
  for (int n = 1; n <= art::kBannerCount; ++n)
    ok = Save(art::RenderBanner(n), out.filePath(QStringLiteral("images/PROMO_%1.png").arg(n))) && ok;
  ok = Save(art::RenderCheckMark(14), out.filePath(QStringLiteral("skin/check.png"))) && ok;
  return ok ? 0 : 1;
}
