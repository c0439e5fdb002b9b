// Page heights, the progress display and the banner rotation.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "WizardFixture.h"
#include "content/uAddsDownloader.h"
#include "content/uPromoInfo.h"
#include "ui/qt/QtPicture.h"

namespace {

// Checks the wizard window's height as pages change, the switch between gauge and retry countdown,
// and the pictures on the top page. The helpers make solid-color PNGs, queue them as online ads
// and read back the shown picture for comparison. Online ads come from the list behind
// AddsDownloader, which outlives a single form, so the tests that use it clear it first, fill it
// and call Reset before asking for the next picture. With that list empty, the built-in banners
// take their turn.
QByteArray PngOf(const QColor& color) {
  QImage picture(40, 14, QImage::Format_ARGB32);
  picture.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// An empty viewUrl makes an ad whose showing is not reported to any server.
void AddAd(const QByteArray& picture, const QString& url, const QString& viewUrl) {
  auto add = std::make_unique<TAdd>();
  add->SetPictureData(picture.toStdString());
  add->SetUrl(url.toStdString());
  add->SetViewDummyImgUrl(viewUrl.toStdString());
  AddsDownloader()->Adds().push_back(std::move(add));
}

// Both sides of a comparison are brought to the same format, because QImage equality takes the
// format into account as well as the pixels.
QImage Shown(const QLabel* image) { return image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
QImage Shown(const TTestForm& form, const IImage* image) { return Shown(form.W<QLabel>(image)); }

// The banners are Qt resources, so a build without them can still run the tests that do not need
// them.
bool HaveBuiltInBanners() { return QFile::exists(QStringLiteral(":/PROMO_1")); }

}  // namespace

TEST_F(WizardTest, WindowHeightFollowsThePagesAndKeepsItsTopEdge) {
  TTestForm& form = MakeForm();
  const TWizardControls& controls = form.Controls();
  QWidget* window = form.Window();
  const int top = window->y();
  form.ShowTopPage(controls.tsPromo);
  form.ShowBottomPage(controls.tsProgress);
  EXPECT_EQ(window->height(), 289);
  form.ShowBottomPage(controls.tsProgressMarq);
  EXPECT_EQ(window->height(), 185 + 104);

  QWidget* marqueeCancel = window->findChild<QWidget*>(QStringLiteral("FCancelMargButton"));
  ASSERT_NE(marqueeCancel, nullptr);
  // Hiding the button makes the marquee page 35 pixels shorter, 69 instead of 104, but the window
  // takes that up only at the next real page switch.
  controls.FCancelMargButton->SetVisible(false);
  // Switching to the page already shown changes nothing, not even the height.
  form.ShowBottomPage(controls.tsProgressMarq);
  EXPECT_EQ(window->height(), 185 + 104);
  // Going to the other page and back makes the height be worked out anew.
  form.ShowBottomPage(controls.tsProgress);
  form.ShowBottomPage(controls.tsProgressMarq);
  EXPECT_EQ(window->height(), 185 + 69);
  EXPECT_TRUE(marqueeCancel->isHidden());

  form.ShowTopPage(controls.tsUpdate);
  form.ShowBottomPage(controls.tsUpdateBottom);
  EXPECT_EQ(window->height(), 184);
  // The bottom part starts at 138, which leaves it 46 of the window's 184 pixels.
  EXPECT_EQ(form.W(controls.pcBottom)->y(), 138);
  EXPECT_EQ(window->width(), 534);
  // The window system may move the window a little later, so the test allows it half a second to
  // settle; the plain comparison after it prints both values on failure.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->y() == top; }, 500));
  EXPECT_EQ(window->y(), top);
}

TEST_F(WizardTest, ProgressReportsSwitchBetweenGaugeAndRetryCountdown) {
  TTestForm& form = MakeForm();
  const TWizardControls& controls = form.Controls();
  auto* gauge = form.W<QProgressBar>(controls.prMain);
  ASSERT_NE(gauge, nullptr);

  bool pendingEventHandled = false;
  // A zero timer fires only when events are processed. Nothing else here does that before the
  // check, so the flag shows that DownloadProgress itself keeps the window responsive.
  QTimer::singleShot(0, [&] { pendingEventHandled = true; });
  form.DownloadProgress(200, 50);
  EXPECT_TRUE(pendingEventHandled);
  EXPECT_TRUE(form.BottomIs(controls.tsProgress));
  EXPECT_EQ(gauge->maximum(), 200);
  EXPECT_EQ(gauge->value(), 50);
  EXPECT_EQ(gauge->text(), "25%");

  // No announced size: the gauge stays as it is.
  form.DownloadProgress(-1, 5000);
  EXPECT_TRUE(form.BottomIs(controls.tsProgress));
  EXPECT_EQ(gauge->value(), 50);

  // From the downloader's retry wait, at its start.
  form.DownloadProgress(-1, -1, 30);
  EXPECT_TRUE(form.BottomIs(controls.tsProgressMarq));
  EXPECT_EQ(form.Text(controls.lbProgressMarguee), "Unable to connect. Retrying for 30 seconds...");

  // A report with bytes brings the gauge back after the countdown, and 120 of 200 reads as 60%.
  form.DownloadProgress(200, 120);
  EXPECT_TRUE(form.BottomIs(controls.tsProgress));
  EXPECT_EQ(gauge->text(), "60%");
}

TEST_F(WizardTest, BuiltInBannersTurnInOrderAndALaterRunGoesOnWithTheSecond) {
  if (!HaveBuiltInBanners()) GTEST_SKIP() << "the built-in banners are not linked into this build";
  TTestForm& form = MakeForm();
  const TWizardControls& controls = form.Controls();
  AddsDownloader()->Adds().clear();
  std::vector<QImage> banners;
  // Through a pixmap, as the image control holds it.
  for (int i = 1; i <= 10; ++i)
    banners.push_back(QPixmap::fromImage(dynamic_cast<const TQtPicture&>(*TPromoInfoItem(i).AssignPromo()).Image())
                          .toImage()
                          .convertToFormat(QImage::Format_ARGB32));

  // Eleven turns over ten banners: turn 10 must show index 0 again, which proves the wrap.
  for (int turn = 0; turn < 11; ++turn) {
    SCOPED_TRACE(turn);
    form.ShowNextPromo();
    EXPECT_TRUE(form.TopIs(controls.tsPromo));
    EXPECT_EQ(Shown(form, controls.PromoImage), banners[turn % 10]);
  }
  EXPECT_EQ(form.Window()->height(), 185 + 207);

  // The first tick comes at once, the next ones at the banner interval.
  form.SetPromoInterval(60000);
  form.StartPromoRotation();
  // The interval reads 60000 only after the first tick has run, and at that length no second tick
  // can change the banner before the checks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.PromoTimer().Interval() == 60000; }, 2000));
  // The turns above ended on index 0, so the rotation goes on with index 1.
  EXPECT_EQ(Shown(form, controls.PromoImage), banners[1]);
  // Stopping turns the timer off and also puts the main page back on top.
  form.StopPromoRotation();
  EXPECT_FALSE(form.PromoTimer().Enabled());
  EXPECT_TRUE(form.TopIs(controls.tsMain));
}

TEST_F(WizardTest, OnlineAdsTakeTheTopPageCountTheirViewAndOpenOnClick) {
  TTestForm& form = MakeForm();
  Server.Set("/view", fixtures::Route{.Body = "GIF89a", .ContentType = "image/gif"});
  AddsDownloader()->Adds().clear();
  AddAd(PngOf(Qt::red), QStringLiteral("http://127.0.0.1:9/red"), Q(Server.Url("/view?ad=red")));
  AddAd(PngOf(Qt::blue), QStringLiteral("http://127.0.0.1:9/blue"), QString());
  // Starts the ads from the first one, whatever position an earlier run left.
  AddsDownloader()->Reset();

  form.ShowNextPromo();
  EXPECT_TRUE(form.TopIs(form.Controls().tsOnlineAdds));
  EXPECT_EQ(form.CurrentAddUrl(), "http://127.0.0.1:9/red");
  // Showing the red ad fetches its view address once.
  EXPECT_EQ(Server.CountFor("/view"), 1u);
  QTest::mouseClick(form.W(form.Controls().imgOnlineAdds), Qt::LeftButton);
  EXPECT_EQ(OpenedAddresses, QStringList{"http://127.0.0.1:9/red"});

  form.ShowNextPromo();
  EXPECT_EQ(form.CurrentAddUrl(), "http://127.0.0.1:9/blue");
  form.ShowNextPromo();  // past the end: starts over
  EXPECT_EQ(form.CurrentAddUrl(), "http://127.0.0.1:9/red");
  // Red has been shown twice and blue has no view address, which makes two requests in all.
  EXPECT_EQ(Server.CountFor("/view"), 2u);
  // The list is shared, so the ads are removed before another test can show them.
  AddsDownloader()->Adds().clear();
}

TEST_F(WizardTest, AnAdThatDoesNotDecodeEndsTheAdsForTheRun) {
  TTestForm& form = MakeForm();
  AddsDownloader()->Adds().clear();
  AddAd(QByteArray("<html>not a picture</html>"), QStringLiteral("http://127.0.0.1:9/bad"), QString());
  // This ad is good, yet it must go too: one picture that does not decode empties the whole list.
  AddAd(PngOf(Qt::green), QStringLiteral("http://127.0.0.1:9/good"), QString());
  AddsDownloader()->Reset();

  try {
    form.ShowNextPromo();
  } catch (const std::exception&) {
    // Falling back needs the built-in banners; without them the list raises.
    EXPECT_FALSE(HaveBuiltInBanners());
  }
  EXPECT_TRUE(AddsDownloader()->Adds().empty());
  // Holds with or without the built-in banners: the page for online ads must not come up for a
  // picture that failed.
  EXPECT_FALSE(form.TopIs(form.Controls().tsOnlineAdds));
  if (HaveBuiltInBanners()) {
    EXPECT_TRUE(form.TopIs(form.Controls().tsPromo));
    // A built-in banner has nothing to open.
    QTest::mouseClick(form.W(form.Controls().PromoImage), Qt::LeftButton);
    EXPECT_TRUE(OpenedAddresses.isEmpty());
  }
}
