// The Linux floor of the start-up benchmark: what a person sees first of the
// wizard in install mode and nothing more, as plain Qt widgets with no
// framework of ours: the window of the wizard's client size, the form font
// (the same Tahoma files the wizard registers), the logo from the same PNG,
// the header, the two agreement boxes with their links and the Proceed
// button. Usage: floor_qt_window WIDTH HEIGHT (534 x 352 without them).
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>

namespace {

// The bottom page starts below the 145 pixels of the start page's top.
constexpr int kBottomTop = 145;

QFont Tahoma(int APixelHeight, bool ABold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(APixelHeight);
  font.setBold(ABold);
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  const int width = argc > 2 ? std::atoi(argv[1]) : 534;
  const int height = argc > 2 ? std::atoi(argv[2]) : 352;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tillwright for Quayline Installation"));
  window.setFixedSize(width, height);
  window.setFont(Tahoma(11, false));

  auto* logo = new QLabel(&window);
  logo->setGeometry(50, 15, 106, 106);
  logo->setAlignment(Qt::AlignCenter);
  logo->setPixmap(QPixmap(QStringLiteral(":/WELCOME.png")));
  auto* header = new QLabel(QStringLiteral("Tillwright Setup Wizard"), &window);
  header->setGeometry(172, 15, 273, 23);
  // A cell height of 23, as the wizard's header has, is 19 pixels of Tahoma's em.
  header->setFont(Tahoma(19, true));
  auto* license = new QCheckBox(&window);
  license->setGeometry(50, kBottomTop + 94, 20, 20);
  auto* licenseLink =
      new QLabel(QStringLiteral("Yes, I agree with the terms and condition of License Agreement"), &window);
  licenseLink->move(72, kBottomTop + 96);
  licenseLink->setCursor(Qt::PointingHandCursor);
  auto* serviceLevel = new QCheckBox(&window);
  serviceLevel->setGeometry(50, kBottomTop + 114, 20, 20);
  auto* serviceLevelLink =
      new QLabel(QStringLiteral("Yes, I agree with the terms and condition of Service Level Agreement"), &window);
  serviceLevelLink->move(72, kBottomTop + 117);
  serviceLevelLink->setCursor(Qt::PointingHandCursor);
  auto* proceed = new QPushButton(QStringLiteral("Proceed to Installation"), &window);
  proceed->setGeometry(157, kBottomTop + 161, 226, 28);
  window.show();
  return QApplication::exec();
}
