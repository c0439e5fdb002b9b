// The skin sheet: Qt accepts it, and each skin section it names really changes
// the look of the control that carries it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "platform/Resources.h"

namespace {

// A Qt message handler is a plain function without a context argument, so what it collects has to
// live in a global.
QStringList gStyleWarnings;

// While installed, this replaces the normal output: messages that do not mention a stylesheet are
// dropped, and so are debug ones.
void CollectStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
    gStyleWarnings << message;
}

struct TSectionCase {
  const char* Section;
  // Called twice per case, to get two controls that are alike except for the skin property.
  std::function<std::unique_ptr<QWidget>()> Make;
};

QImage Render(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

class SkinSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    gStyleWarnings.clear();
    // The handler goes in before the sheet is set, or complaints raised while parsing it would be
    // missed.
    FPrevious = qInstallMessageHandler(CollectStyleWarnings);
    qApp->setStyleSheet(QString::fromStdString(LoadResourceBytes("MI_SKIN")));
  }
  void TearDown() override {
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(FPrevious);
  }
  QtMessageHandler FPrevious = nullptr;
};

TEST_F(SkinSheet, EverySectionRestylesItsControlWithoutParseWarnings) {
  const TSectionCase cases[] = {
      {"BUTTON", [] { return std::make_unique<QPushButton>(QStringLiteral("Cancel")); }},
      {"CHECKBOX",
       [] {
         auto box = std::make_unique<QCheckBox>();
         box->setChecked(true);
         return box;
       }},
      {"GAUGE",
       [] {
         auto gauge = std::make_unique<QProgressBar>();
         // A partly filled bar shows both the groove and the fill, so a rule for either can make a
         // difference.
         gauge->setValue(40);
         return gauge;
       }},
      {"MENUITEM", [] { return std::make_unique<QStackedWidget>(); }},
      {"HINT", [] { return std::make_unique<QLabel>(QStringLiteral("Please accept both agreements")); }},
  };
  for (const TSectionCase& c : cases) {
    SCOPED_TRACE(c.Section);
    auto plain = c.Make();
    auto skinned = c.Make();
    // Set before the first rendering, because Qt does not re-evaluate property selectors by itself
    // once a widget has been polished.
    skinned->setProperty("skinSection", QString::fromLatin1(c.Section));
    // Images of different sizes would compare unequal without any help from the sheet.
    for (QWidget* w : {plain.get(), skinned.get()}) w->setFixedSize(160, 30);
    EXPECT_TRUE(Render(*plain) != Render(*skinned)) << "the sheet does not select this section";
  }
  EXPECT_TRUE(gStyleWarnings.isEmpty()) << qPrintable(gStyleWarnings.join(QLatin1Char('\n')));
}

TEST_F(SkinSheet, GaugeTextIsBlack) {
  QProgressBar gauge;
  gauge.setProperty("skinSection", QStringLiteral("GAUGE"));
  gauge.setFixedSize(200, 30);
  gauge.setValue(0);  // no fill: the only dark pixels are the text's
  gauge.setFormat(QStringLiteral("%p%"));
  const QImage image = Render(gauge);
  int darkest = 255;
  // Four pixels on each side are skipped so that a dark frame cannot pass for text. The limit of
  // 40, where black is 0, leaves room for smoothed glyph edges.
  for (int y = 4; y < image.height() - 4; ++y)
    for (int x = 4; x < image.width() - 4; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  EXPECT_LT(darkest, 40) << "the percentage should be drawn in black";
}

}  // namespace
