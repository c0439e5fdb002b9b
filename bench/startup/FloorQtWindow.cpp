// The Linux floor of the start-up benchmark: what a person sees first of the
// wizard in install mode and nothing more, as plain Qt widgets with no
// framework of ours: the window of the wizard's client size, the form font
// (the same Tahoma files the wizard registers), the product skin's rules for
// what the first page shows and no others (set before any widget exists, so
// each is polished once), the white header band and the grey band below it,
// the logo from the same PNG, the header, the two agreement boxes with their
// links and the Proceed button: the wizard's first picture, pixel for pixel.
// Usage: floor_qt_window WIDTH HEIGHT (534 x 352 without them).
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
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

// The rules of resources/skin/MI_SKIN.qss that the first picture draws with:
// the two page bands, the button and the check boxes as they first show.
constexpr char kFirstPageSkin[] = R"(
QStackedWidget[skinSection="MENUITEM"] { background-color: #f5f6f8; border: none; }
QStackedWidget#pcTop[skinSection="MENUITEM"] { background-color: #ffffff; border-bottom: 1px solid #dde2e7; }
QPushButton[skinSection="BUTTON"] {
  color: #ffffff; background-color: #0f7b6c; border: 1px solid #0b6659; border-radius: 5px; padding: 2px 14px;
}
QCheckBox[skinSection="CHECKBOX"] { color: #1f2a33; spacing: 6px; }
QCheckBox[skinSection="CHECKBOX"]::indicator {
  width: 14px; height: 14px; background-color: #ffffff; border: 1px solid #8c99a6; border-radius: 3px;
}
)";

// A band of the page in the skin's look: the sheet picks page areas out by
// their class and section.
QStackedWidget* Band(QWidget* AWindow, const char* AName, int ATop, int AHeight) {
  auto* band = new QStackedWidget(AWindow);
  band->setObjectName(QLatin1String(AName));
  band->setProperty("skinSection", QStringLiteral("MENUITEM"));
  band->setGeometry(0, ATop, AWindow->width(), AHeight);
  return band;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  application.setStyleSheet(QLatin1String(kFirstPageSkin));
  const int width = argc > 2 ? std::atoi(argv[1]) : 534;
  const int height = argc > 2 ? std::atoi(argv[2]) : 352;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Tillwright for Quayline Installation"));
  window.setFixedSize(width, height);
  // Under a style sheet a parent's font reaches no child: each control takes its own.
  const QFont formFont = Tahoma(11, false);

  QWidget* top = Band(&window, "pcTop", 0, kBottomTop);
  QWidget* bottom = Band(&window, "pcBottom", kBottomTop, height - kBottomTop);

  auto* logo = new QLabel(top);
  logo->setGeometry(50, 15, 106, 106);
  logo->setAlignment(Qt::AlignCenter);
  // Named as PNG: left to guess, Qt loads and asks every image plugin first.
  logo->setPixmap(QPixmap(QStringLiteral(":/WELCOME.png"), "png"));
  auto* header = new QLabel(QStringLiteral("Tillwright Setup Wizard"), top);
  header->setGeometry(172, 15, 273, 23);
  // A cell height of 23, as the wizard's header has, is 19 pixels of Tahoma's em.
  header->setFont(Tahoma(19, true));
  struct TAgreement {
    int BoxTop;
    int LinkTop;
    const char* Text;
  };
  for (const TAgreement& agreement :
       {TAgreement{94, 96, "Yes, I agree with the terms and condition of License Agreement"},
        TAgreement{114, 117, "Yes, I agree with the terms and condition of Service Level Agreement"}}) {
    auto* box = new QCheckBox(bottom);
    box->setProperty("skinSection", QStringLiteral("CHECKBOX"));
    box->setGeometry(50, agreement.BoxTop, 20, 20);
    auto* link = new QLabel(QLatin1String(agreement.Text), bottom);
    link->setFont(formFont);
    // A band lays out its pages, so Qt does not size a plain child on its own.
    link->adjustSize();
    link->move(72, agreement.LinkTop);
    link->setCursor(Qt::PointingHandCursor);
  }
  auto* proceed = new QPushButton(QStringLiteral("Proceed to Installation"), bottom);
  proceed->setProperty("skinSection", QStringLiteral("BUTTON"));
  proceed->setGeometry(157, 161, 226, 28);
  proceed->setFont(formFont);
  window.show();
  return QApplication::exec();
}
