// What only the Qt backend's controls have; the cases both backends share are
// in tests/ui_contract/ControlsContract.cpp.
#include <QBuffer>
#include <QLabel>
#include <QProgressBar>

#include "QtTestSupport.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

using ControlsTest = FormTest;

// Qt shows the text with the accelerators already taken out; Windows keeps
// the caption and draws the change, which the shared case sees in the widths.
TEST_F(ControlsTest, ALabelShowsItsCaptionWithTheAccelCharsTakenOut) {
  ILabel* label = Form->CreateLabel(nullptr, "lbText");
  const struct {
    const char* Caption;
    bool ShowAccelChar;
    const char* Shown;
  } cases[] = {{"Q&&A", true, "Q&A"},
               {"&Yes", true, "Yes"},
               {"trailing&", true, "trailing"},
               {"Q&&A", false, "Q&&A"},
               {"&Yes", false, "&Yes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    label->SetShowAccelChar(c.ShowAccelChar);
    label->SetCaption(c.Caption);
    EXPECT_EQ(W<QLabel>(label)->text().toStdString(), c.Shown);
  }
}

// A QProgressBar without a range turns into Qt's busy bar; the Win32 gauge
// draws its share itself.
TEST_F(ControlsTest, AGaugeWithoutARangeIsNoBusyBar) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  for (const int maxValue : {0, 100}) {
    gauge->SetMaxValue(maxValue);
    gauge->SetProgress(5);
    EXPECT_LT(W<QProgressBar>(gauge)->minimum(), W<QProgressBar>(gauge)->maximum()) << maxValue;
  }
}

// Where the picture stands is the label's to draw by these properties; the
// Win32 backend draws it itself, which its own suite reads back in pixels.
TEST_F(ControlsTest, AnImageStretchesAndCentresThroughItsLabel) {
  QImage source(3, 2, QImage::Format_ARGB32);
  source.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PNG"));
  IImage* image = Form->CreateImage(nullptr, "imgOnlineAdds");
  image->SetPicture(TQtPictureDecoder().DecodePng(png.toStdString()));
  EXPECT_EQ(W<QLabel>(image)->pixmap().size(), QSize(3, 2));
  image->SetStretch(true);
  image->SetCenter(true);
  EXPECT_TRUE(W<QLabel>(image)->hasScaledContents());
  EXPECT_EQ(W<QLabel>(image)->alignment(), Qt::AlignCenter);
}

// The hint's look comes from the skin's HINT section, and Qt keeps it from
// taking the focus through these window flags.
TEST_F(ControlsTest, TheHintIsASkinnedWindowThatCannotTakeTheFocus) {
  ICheckBox* box = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  Form->Show();
  Form->BalloonHint()->Show(box, "Please accept License agreement");
  auto* window = Window()->findChild<QLabel*>(QStringLiteral("BalloonHint"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->property("skinSection").toString(), "HINT");
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

}  // namespace
