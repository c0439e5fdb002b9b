// Each kind of control as a named Qt widget: bounds, visibility, pages, fonts
// under the skin, and what labels, gauges, memos, images and the hint show.
#include <QBuffer>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "QtTestSupport.h"
#include "platform/Resources.h"
#include "ui/qt/QtPictureDecoder.h"
#include "ui/qt/QtStyleSheet.h"

namespace {

using ControlsTest = FormTest;

TEST_F(ControlsTest, EveryKindIsANamedWidgetOfItsKindOnItsParent) {
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  IPage* page = pages->AddPage("tsMain");
  IPanel* panel = Form->CreatePanel(page, "pnlBottom");
  const struct {
    IControl* Control;
    const char* Name;
    const char* QtClass;
    QWidget* Parent;
  } cases[] = {
      {pages, "pcTop", "QStackedWidget", Window()},
      {page, "tsMain", "QWidget", W(pages)},
      {panel, "pnlBottom", "QFrame", W(page)},
      {Form->CreateLabel(page, "lbHeader"), "lbHeader", "QLabel", W(page)},
      {Form->CreateWebLink(page, "wlOpenReleaseNotes"), "wlOpenReleaseNotes", "QLabel", W(page)},
      {Form->CreateImage(page, "iMainLogo"), "iMainLogo", "QLabel", W(page)},
      {Form->CreateCheckBox(panel, "chkAgreeWithLicense"), "chkAgreeWithLicense", "QCheckBox", W(panel)},
      {Form->CreateButton(panel, "btDownload"), "btDownload", "QPushButton", W(panel)},
      {Form->CreateGauge(nullptr, "prMain"), "prMain", "QProgressBar", Window()},
      {Form->CreateMarquee(nullptr, "prMainMarquee"), "prMainMarquee", "QProgressBar", Window()},
      {Form->CreateMemo(nullptr, "FMemo"), "FMemo", "QPlainTextEdit", Window()},
  };
  EXPECT_EQ(Form->Name(), "fmTest");
  EXPECT_TRUE(Window()->isWindow());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget* widget = W(c.Control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(c.Control->Name(), c.Name);
    EXPECT_TRUE(widget->inherits(c.QtClass));
    EXPECT_EQ(widget->parentWidget(), c.Parent);
    // Tests and accessibility tools find controls by their design names.
    EXPECT_EQ(Window()->findChild<QWidget*>(QString::fromLatin1(c.Name)), widget);
  }
}

TEST_F(ControlsTest, BoundsAreTheWidgetsGeometryInItsParent) {
  IPage* page = Form->CreatePageControl(nullptr, "pcBottom")->AddPage("tsInput");
  ICheckBox* box = Form->CreateCheckBox(page, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  EXPECT_EQ(W(box)->geometry(), QRect(50, 94, 20, 20));
  const TBounds bounds = box->Bounds();
  EXPECT_EQ(bounds, (TBounds{50, 94, 20, 20}));
  EXPECT_EQ(bounds.Right(), 70);
  EXPECT_EQ(bounds.Bottom(), 114);
}

TEST_F(ControlsTest, VisibleIsTheControlsOwnFlag) {
  IButton* onHidden = Form->CreateButton(nullptr, "btHidden");
  EXPECT_TRUE(onHidden->Visible()) << "visible until hidden, though the form is not on screen";
  EXPECT_FALSE(W(onHidden)->isVisible());
  onHidden->SetVisible(false);
  EXPECT_FALSE(onHidden->Visible());

  Form->Show();
  ASSERT_TRUE(Form->Visible());
  IButton* onShown = Form->CreateButton(nullptr, "btLate");
  EXPECT_TRUE(onShown->Visible());
  EXPECT_TRUE(W(onShown)->isVisible()) << "a control made on a window on screen shows at once";
  EXPECT_FALSE(W(onHidden)->isVisible());
  Form->Hide();
  EXPECT_FALSE(Form->Visible());
  EXPECT_TRUE(onShown->Visible());
}

TEST_F(ControlsTest, PagesSwitchOnlyToTheirOwnControlsPages) {
  IPageControl* top = Form->CreatePageControl(nullptr, "pcTop");
  IPageControl* bottom = Form->CreatePageControl(nullptr, "pcBottom");
  IPage* main = top->AddPage("tsMain");
  IPage* promo = top->AddPage("tsPromo");
  IPage* input = bottom->AddPage("tsInput");
  top->SetActivePage(promo);
  EXPECT_EQ(top->ActivePage(), promo);
  EXPECT_EQ(W<QStackedWidget>(top)->currentWidget(), W(promo));
  top->SetActivePage(input);
  EXPECT_EQ(top->ActivePage(), promo) << "a page of another page control";
  top->SetActivePage(main);
  EXPECT_EQ(top->ActivePage(), main);
  EXPECT_EQ(bottom->ActivePage(), input);
}

class FontsTest : public FormTest {
 protected:
  void TearDown() override {
    TQtStyleSheet::SetSkin(QString());
    FormTest::TearDown();
  }
};

TEST_F(FontsTest, DesignFontsAreWhatTheControlsDrawWithUnderTheSkin) {
  IPage* page = Form->CreatePageControl(nullptr, "pcTop")->AddPage("tsUpdate");
  ILabel* header = Form->CreateLabel(page, "lbHeader");
  header->SetFont({"Tahoma", 23, true, false});
  ILabel* update = Form->CreateLabel(page, "lUpdateMainLabel");
  update->SetFont({"Tahoma", 18, true, false});
  IWebLink* link = Form->CreateWebLink(page, "wlOpenReleaseNotes");
  link->SetFont({"Tahoma", -13, false, false});
  IButton* button = Form->CreateButton(page, "btDownload");
  button->SetSkinSection("BUTTON");
  Form->ApplySkin(LoadResourceBytes("MI_SKIN"));
  // Made and given a font while the skin is on, as a viewer's button is.
  IButton* late = Form->CreateButton(page, "FCancelButton");
  late->SetSkinSection("BUTTON");
  late->SetFont({"Tahoma", -12, true, false});
  IButton* lateInherits = Form->CreateButton(page, "btOk");
  lateInherits->SetSkinSection("BUTTON");

  const struct {
    IControl* Control;
    int PixelSize;
    bool Bold;
    bool Underline;
  } cases[] = {{header, 19, true, false},       {update, 15, true, false},
               {link, 13, false, true},  // a link is underlined whatever it is given
               {button, 11, false, false},      {late, 12, true, false},
               {lateInherits, 11, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control->Name());
    QWidget* widget = W(c.Control);
    widget->ensurePolished();
    const QFont font = widget->font();
    EXPECT_EQ(font.family().toStdString(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), c.PixelSize);
    EXPECT_EQ(font.bold(), c.Bold);
    EXPECT_EQ(font.underline(), c.Underline);
    EXPECT_EQ(QFontInfo(font).bold(), c.Bold);
  }
  EXPECT_EQ(button->Font(), TFontSpec{}) << "a control without a font of its own has its form's";
  EXPECT_TRUE(link->Font().Underline);

  // A font changed while the skin is on is what the control draws with next.
  button->SetFont({"Tahoma", -14, false, false});
  W(button)->ensurePolished();
  EXPECT_EQ(W(button)->font().family().toStdString(), "Tahoma");
  EXPECT_EQ(W(button)->font().pixelSize(), 14);
}

TEST_F(ControlsTest, LabelsShowAccelCharsAsWindowsDoes) {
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
    EXPECT_EQ(label->Caption(), c.Caption);
  }
}

TEST_F(ControlsTest, AutoSizeFollowsTheTextUnlessTurnedOff) {
  ILabel* label = Form->CreateLabel(nullptr, "lbProcess");
  label->SetBounds({7, 2, 5, 5});
  label->SetCaption("Downloading");
  const TBounds shortText = label->Bounds();
  EXPECT_EQ(shortText.Left, 7);
  EXPECT_EQ(shortText.Top, 2);
  EXPECT_GT(shortText.Width, 5);
  label->SetCaption("Unable to connect. Retrying for 30 seconds...");
  EXPECT_GT(label->Bounds().Width, shortText.Width);

  label->SetAutoSize(false);
  label->SetBounds({7, 2, 510, 17});
  label->SetCaption("Installing");
  EXPECT_EQ(label->Bounds(), (TBounds{7, 2, 510, 17}));

  // A word-wrapped label keeps its width and takes the lines' height.
  ILabel* wrapped = Form->CreateLabel(nullptr, "lUpdateMainLabel");
  wrapped->SetBounds({119, 19, 120, 10});
  wrapped->SetWordWrap(true);
  wrapped->SetCaption("Tillwright for Quayline v2.5.1 is available for download");
  EXPECT_EQ(wrapped->Bounds().Width, 120);
  EXPECT_GT(wrapped->Bounds().Height, 2 * QFontMetrics(W(wrapped)->font()).height() - 1);
}

TEST_F(ControlsTest, GaugeShowsTheTruncatedShareAndItsSuffix) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  gauge->SetSuffix("%");
  const struct {
    int MaxValue;
    int Progress;
    const char* Suffix;
    int KeptProgress;
    const char* Text;
  } cases[] = {
      {100, 40, "%", 40, "40%"},
      {2000, 999, "%", 999, "49%"},
      {100, 150, "%", 100, "100%"},  // beyond the end: kept at the end
      {100, -5, "%", 0, "0%"},
      {0, 5, "%", 0, "0%"},  // no range: an empty gauge, not a busy bar
      {2147483647, 2147483646, "%", 2147483646, "99%"},
      {100, 40, " %p done", 40, "40 %p done"},  // Qt's placeholders mean nothing here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    gauge->SetSuffix(c.Suffix);
    gauge->SetMaxValue(c.MaxValue);
    gauge->SetProgress(c.Progress);
    const auto* bar = W<QProgressBar>(gauge);
    EXPECT_EQ(gauge->MaxValue(), c.MaxValue);
    EXPECT_EQ(gauge->Progress(), c.KeptProgress);
    EXPECT_EQ(bar->text().toStdString(), c.Text);
    EXPECT_LT(bar->minimum(), bar->maximum());
  }
}

TEST_F(ControlsTest, MemoTakesAnyLineBreakAndGivesCrLf) {
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  memo->SetText("First\r\nsecond\rthird\nfourth");
  EXPECT_EQ(W<QPlainTextEdit>(memo)->toPlainText(), "First\nsecond\nthird\nfourth");
  EXPECT_EQ(memo->Text(), "First\r\nsecond\r\nthird\r\nfourth");
  memo->SetReadOnly(true);
  memo->SetWordWrap(true);
  memo->SetVerticalScrollBarOnly();
  const auto* edit = W<QPlainTextEdit>(memo);
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ControlsTest, ImageShowsDecodedPicturesOnly) {
  QImage source(3, 2, QImage::Format_ARGB32);
  source.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PNG"));
  TQtPictureDecoder decoder;
  const TPictureRef picture = decoder.DecodePng(png.toStdString());

  IImage* image = Form->CreateImage(nullptr, "imgOnlineAdds");
  image->SetPicture(picture);
  EXPECT_EQ(image->Picture(), picture);
  EXPECT_EQ(W<QLabel>(image)->pixmap().size(), QSize(3, 2));
  image->SetStretch(true);
  image->SetCenter(true);
  EXPECT_TRUE(W<QLabel>(image)->hasScaledContents());
  EXPECT_EQ(W<QLabel>(image)->alignment(), Qt::AlignCenter);

  struct TForeign : TPicture {
    int Width() const override { return 1; }
    int Height() const override { return 1; }
  };
  EXPECT_THROW(image->SetPicture(std::make_shared<TForeign>()), std::invalid_argument);
  EXPECT_EQ(image->Picture(), picture) << "a refused picture changes nothing";
  image->SetPicture(nullptr);
  EXPECT_EQ(image->Picture(), nullptr);
  EXPECT_TRUE(W<QLabel>(image)->pixmap().isNull());
}

TEST_F(ControlsTest, BalloonHintShowsBelowTheControlsMiddleWithoutTheFocus) {
  ICheckBox* box = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  Form->Show();
  IBalloonHint* hint = Form->BalloonHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->Showing());
  hint->Show(box, "Please accept License agreement");
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Text(), "Please accept License agreement");

  auto* window = Window()->findChild<QLabel*>(QStringLiteral("BalloonHint"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->pos(), W(box)->mapToGlobal(QPoint(10, 20)));
  EXPECT_EQ(window->property("skinSection").toString(), "HINT");
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  hint->Hide();
  EXPECT_FALSE(hint->Showing());
}

}  // namespace
