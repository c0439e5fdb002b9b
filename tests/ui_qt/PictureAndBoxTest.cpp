// PNG decoding, and the message boxes as the user would see them, answered
// by the test in the user's place.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>

#include "QtTestSupport.h"
#include "platform/Exception.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

QByteArray Encoded(const char* AFormat, int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, AFormat);
  return bytes;
}

TEST(PictureDecoder, DecodesPngAndRaisesForAnythingElse) {
  const QByteArray png = Encoded("PNG", 106, 106);
  const struct {
    const char* Name;
    QByteArray Bytes;
    bool Decodes;
  } cases[] = {
      {"PNG", png, true},
      {"empty", QByteArray(), false},
      {"garbage", QByteArray("definitely not a picture"), false},
      {"cut short", png.left(png.size() / 2), false},
      {"a picture, but not PNG", Encoded("BMP", 4, 4), false},
  };
  TQtPictureDecoder decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Decodes) {
      const TPictureRef picture = decoder.DecodePng(c.Bytes.toStdString());
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->Width(), 106);
      EXPECT_EQ(picture->Height(), 106);
    } else {
      EXPECT_THROW(decoder.DecodePng(c.Bytes.toStdString()), EInvalidGraphic);
    }
  }
}

class BoxTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    FTitle = QGuiApplication::applicationDisplayName();
    Ui.SetBoxPresenter([this](QMessageBox& ABox) {
      Seen.Text = ABox.text();
      Seen.Title = ABox.windowTitle();
      Seen.Icon = ABox.icon();
      Seen.Buttons = ABox.standardButtons();
      Seen.Default = ABox.defaultButton() ? ABox.standardButton(ABox.defaultButton()) : QMessageBox::NoButton;
      Seen.Parent = ABox.parentWidget();
      return Answer;
    });
  }
  void TearDown() override {
    QGuiApplication::setApplicationDisplayName(FTitle);
    FormTest::TearDown();
  }

  struct {
    QString Text, Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    QWidget* Parent = nullptr;
  } Seen;
  QMessageBox::StandardButton Answer = QMessageBox::Yes;

 private:
  QString FTitle;
};

TEST_F(BoxTest, AQuestionIsAYesNoBoxOnItsOwnerAnsweredByItsButton) {
  Form->SetCaption("Tillwright for Quayline Installation");
  for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    Answer = answer;
    EXPECT_EQ(Ui.AskYesNo(Form.get(), "Are you sure you want to cancel progress and exit setup?"),
              answer == QMessageBox::Yes);
  }
  EXPECT_EQ(Seen.Text, "Are you sure you want to cancel progress and exit setup?");
  EXPECT_EQ(Seen.Title, "Tillwright for Quayline Installation");
  EXPECT_EQ(Seen.Icon, QMessageBox::Question);
  EXPECT_EQ(Seen.Buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(Seen.Default, QMessageBox::Yes);
  EXPECT_EQ(Seen.Parent, Window()) << "centred on its owner";
}

TEST_F(BoxTest, WithoutAnOwnerABoxTakesTheApplicationsTitle) {
  const QString displayName = QGuiApplication::applicationDisplayName();
  Ui.SetApplicationTitle("Update - Tillwright for Quayline");
  // Qt would append a display name to every other window's title.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
  Answer = QMessageBox::No;
  EXPECT_FALSE(Ui.AskYesNo(nullptr, "Are you sure you want to exit setup?"));
  EXPECT_EQ(Seen.Title, "Update - Tillwright for Quayline");
  EXPECT_EQ(Seen.Parent, nullptr) << "at the default position";

  Answer = QMessageBox::Ok;
  Ui.ShowWarning(
      "If you are using some antivirus program try to turn it off until download is complete.\r\n"
      "Connection refused");
  EXPECT_EQ(Seen.Icon, QMessageBox::Warning);
  EXPECT_EQ(Seen.Buttons, QMessageBox::Ok);
  EXPECT_EQ(Seen.Title, "Update - Tillwright for Quayline");
  EXPECT_TRUE(Seen.Text.endsWith("Connection refused"));
  EXPECT_EQ(Seen.Parent, nullptr);
}

TEST_F(BoxTest, APresenterCanBeTakenBack) {
  TQtUi::TBoxPresenter mine = [](QMessageBox&) { return QMessageBox::No; };
  TQtUi::TBoxPresenter previous = Ui.SetBoxPresenter(mine);
  ASSERT_TRUE(previous);
  EXPECT_FALSE(Ui.AskYesNo(nullptr, "first"));
  Ui.SetBoxPresenter(previous);
  EXPECT_TRUE(Ui.AskYesNo(nullptr, "second"));
  EXPECT_EQ(Seen.Text, "second");
}

}  // namespace
