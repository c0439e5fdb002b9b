// Start-up: mode from the command line, texts and titles, constants, closing,
// the balloon hint and the keys of the input page.

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "WizardFixture.h"
#include "app/uMain.h"
#include "content/uAddsDownloader.h"
#include "diagnostics/uMachineToken.h"
#include "platform/Exception.h"
#include "profile/uConstants.h"

namespace {

// One command line and the start state it must lead to. UpdateText is the complete label text, so
// it also fixes the spacing around a version that is left out.
struct CommandLineCase {
  QStringList Arguments;
  bool UpdateMode;
  QString UpdateText;
};

}  // namespace

TEST_F(WizardTest, CommandLineChoosesModePagesTitleAndTexts) {
  const QString name = QStringLiteral("Tillwright for Quayline");
  // Update mode takes /update or /update2, in either letter case, and all four arguments; with
  // three, or with /install, the wizard stays in install mode. The version is used in both modes.
  // For "UNKNOWN" or an empty version the "v2.5.1" between the two blanks is dropped, which leaves
  // two blanks before "is".
  const CommandLineCase cases[] = {
      {{}, false, name + "  is available for download"},
      {{"/update", "http://x/p.exe", "2.5.1"}, false, name + " v2.5.1 is available for download"},
      {{"/UPDATE", "http://x/p.exe", "2.5.1", "77"}, true, name + " v2.5.1 is available for download"},
      {{"/update2", "http://x/p.exe", "UNKNOWN", "77"}, true, name + "  is available for download"},
      {{"/update", "http://x/p.exe", "", "77"}, true, name + "  is available for download"},
      {{"/install", "http://x/p.exe", "2.5.1", "77"}, false, name + " v2.5.1 is available for download"},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    // The tracker outlives the form; without this, the open event of an earlier pass would satisfy
    // the check below.
    Tracker().Clear();
    TTestForm& form = MakeForm(c.Arguments);
    const TWizardControls& controls = form.Controls();
    EXPECT_EQ(form.UpdateMode(), c.UpdateMode);
    const QString title = c.UpdateMode ? "Update - " + name : name + " Installation";
    EXPECT_EQ(form.Window()->windowTitle(), title);
    // Boxes without an owner carry the application's title.
    Ui.ShowWarning("title probe");
    // value(0) yields an empty string if no box was shown, so the comparison fails instead of the
    // test aborting. The probe is then removed so that the next pass reads its own title.
    EXPECT_EQ(WarningTitles.value(0), title);
    WarningTitles.clear();
    Warnings.clear();
    EXPECT_TRUE(form.TopIs(c.UpdateMode ? controls.tsUpdate : controls.tsMain));
    EXPECT_TRUE(form.BottomIs(c.UpdateMode ? controls.tsUpdateBottom : controls.tsInput));
    EXPECT_EQ(form.Window()->width(), 534);
    EXPECT_EQ(form.Window()->height(), c.UpdateMode ? 184 : 352);
    EXPECT_EQ(form.Text(controls.lUpdateMainLabel), c.UpdateText);
    // Built in both modes from the site hook as it is: it already ends with "/".
    EXPECT_EQ(Q(controls.wlOpenReleaseNotes->Url()),
              Q(Server.Url("/site/tw_redirector.php?product_code=test_code&action=get_last_news")));
    EXPECT_EQ(Tracker().ClientId(), Q(GetMachineClientToken()));
    EXPECT_TRUE(Tracker().HasEvent(atOpen, QStringLiteral("Mini Installer")));
    Form.reset();
  }
}

TEST_F(WizardTest, HeadersShowAnAmpersandAsTyped) {
  TTestForm& form = MakeForm({});
  for (ILabel* header : {form.Controls().lbHeader, form.Controls().lblHeaderProgress}) {
    // Label texts often take a single & as a shortcut mark and && as its escape. The caption holds
    // both forms, and neither may be swallowed or halved.
    header->SetCaption("Smith & Sons && Co Setup Wizard");
    EXPECT_EQ(form.Text(header).toStdString(), "Smith & Sons && Co Setup Wizard");
  }
}

TEST_F(WizardTest, TheReleaseNotesLinkOpensTheBrowserOnClickEnterAndSpace) {
  TTestForm& form = MakeForm({"/update", "http://x/p.exe", "2.5.1", "77"});
  QWidget* link = form.W(form.Controls().wlOpenReleaseNotes);
  const QString url = Q(form.Controls().wlOpenReleaseNotes->Url());
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(OpenedAddresses, QStringList{url});
  // Key presses need the focus on the link, so the test also fails if the link cannot take it.
  link->setFocus();
  ASSERT_TRUE(link->hasFocus());
  QTest::keyClick(link, Qt::Key_Return);
  QTest::keyClick(link, Qt::Key_Space);
  QTest::keyClick(link, Qt::Key_A);
  // Three openings for the click, Enter and Space; the letter A must not add a fourth.
  EXPECT_EQ(OpenedAddresses, (QStringList{url, url, url}));
}

TEST_F(WizardTest, AdFetchesStartOnceTheWindowHasBeenPaintedNotBefore) {
  const std::string zone = "/www/delivery/afr.php";
  // The downloader is shared and exists apart from this form, so the count before the form is made
  // is the baseline, not zero.
  const int running = AddsDownloader()->RunningFetches();
  // Made without handling a message: the fetches wait for the loop.
  Form = BuildForm({}, DefaultValues());
  Form->FormCreate();
  // FormCreate alone may not start a fetch. Only showing the window and running the event loop, as
  // done next, may bring the ten requests.
  EXPECT_EQ(AddsDownloader()->RunningFetches(), running) << "fetches started before the window showed";
  Form->Form().Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Window()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CountFor(zone) >= 10; }, 10000))
      << Server.CountFor(zone) << " of the ten ad fetches after the first paint";
}

TEST_F(WizardTest, WithoutACobrandedLogoTheThreeLogoImagesShowTheBuiltInPicture) {
  TTestForm& form = MakeForm();
  const QImage welcome(QStringLiteral(":/WELCOME"));
  // Two missing pictures would compare as equal, so the built-in one must be known to have loaded.
  ASSERT_FALSE(welcome.isNull());
  for (QLabel* image : {form.W<QLabel>(form.Controls().iMainLogo), form.W<QLabel>(form.Controls().iLogoProgress),
                        form.W<QLabel>(form.Controls().Image2)}) {
    SCOPED_TRACE(image->objectName().toStdString());
    const QImage shown = image->pixmap().toImage();
    EXPECT_EQ(shown.size(), welcome.size());
    // Both are brought to one pixel format so that the comparison is about the picture and not
    // about how it is stored.
    EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32) == welcome.convertToFormat(QImage::Format_ARGB32));
  }
}

TEST_F(WizardTest, DesignFontsSurviveTheSkin) {
  TTestForm& form = MakeForm();
  // One control for each combination of size, weight and underline in the design; a style sheet
  // that sets its own font would change at least one of these values.
  const struct {
    QWidget* Control;
    int PixelSize;
    bool Bold;
    bool Underline;
  } cases[] = {{form.W(form.Controls().lbHeader), 19, true, false},
               {form.W(form.Controls().lUpdateMainLabel), 15, true, false},
               {form.W(form.Controls().wlOpenReleaseNotes), 13, false, true},
               {form.W(form.Controls().btDownload), 11, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control->objectName().toStdString());
    const QFont font = c.Control->font();
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), c.PixelSize);
    EXPECT_EQ(font.bold(), c.Bold);
    EXPECT_EQ(font.underline(), c.Underline);
    // What is really drawn, not only what was asked for.
    const QFontInfo drawn(font);
    // QFont repeats the family that was asked for, while QFontInfo names the one that was found.
    // If Tahoma were not available, only this check would notice the substitute.
    EXPECT_EQ(drawn.family(), "Tahoma");
    EXPECT_EQ(drawn.bold(), c.Bold);
  }
}

TEST_F(WizardTest, ConstantsComeFromTheHooksUnchanged) {
  // Each value carries blanks at the front, at the end or at both, so trimming anywhere on the way
  // would show.
  TProductValues values = DefaultValues();
  values.ShortName = QStringLiteral(" Test mini-installer ");
  values.Code = QStringLiteral("  test_code");
  values.SiteUrl = QStringLiteral("http://127.0.0.1:9/site/ ");
  values.TrackId = QStringLiteral("UA-1234-5 ");
  MakeForm({}, values);

  TConstants* constants = TConstants::GetInstance();
  EXPECT_EQ(TConstants::GetInstance(), constants);
  EXPECT_EQ(Q(constants->ShortManagerName()), values.ShortName);
  // The company name and one blank are put before the short name, whose own leading blank is kept;
  // hence the two blanks.
  EXPECT_EQ(constants->DisplayProjectName(), "Corvane  Test mini-installer ");
  EXPECT_EQ(Q(constants->ProductCode()), values.Code);
  EXPECT_EQ(Q(constants->BaseManagerSiteUrl()), values.SiteUrl);
  EXPECT_EQ(Q(constants->GoogleAnalyticsTrackID()), values.TrackId);
}

TEST_F(WizardTest, ProductFormAnswersTheProductsValues) {
  // Built without FormCreate: the product's own hosts must not be contacted here.
  MakeServices(DefaultValues());
  // The real product form, not the test form, so that the values checked are those the product
  // itself supplies.
  TfmMain form({"QuaylineManagerSetup"}, &LoadResourceBytes, *Download, *Install, *Ads);
  EXPECT_EQ(form.GetAppShortName(), "Quayline mini-installer");
  EXPECT_EQ(form.GetAppCode(), "quayline_tillwright");
  EXPECT_EQ(form.GetAppDisplayName(), "Tillwright for Quayline");
  EXPECT_EQ(form.GetAppExeName(), "Quayline_Manager.exe");
  EXPECT_EQ(form.GetDisplayProjectName(), "Corvane Quayline mini-installer");
  // A GUID in braces: eight hex digits, three groups of four and a last group of twelve, separated
  // by hyphens.
  const QRegularExpression guid(QStringLiteral("^\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}$"));
  EXPECT_TRUE(guid.match(Q(form.GetAppId())).hasMatch()) << form.GetAppId();
  EXPECT_TRUE(Q(form.GetAppSiteUrl()).endsWith('/'));
  EXPECT_TRUE(Q(form.GetAdsZoneUrl()).endsWith("/www/delivery/afr.php?zoneid=43"));
  // Joining a base that ends in "/" to a path that starts with "/www" would give "//www"; this
  // catches the doubled slash.
  EXPECT_FALSE(Q(form.GetAdsZoneUrl()).contains("//www"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^UA-\\d+-\\d$"))
                  .match(QString::fromStdString(form.GetGoogleAnalyticsTrackID()))
                  .hasMatch());
  EXPECT_FALSE(form.InstallPackageUrl().empty());
}

TEST_F(WizardTest, ClosingAsksAndEndsTheProcessOnlyAfterYes) {
  TTestForm& form = MakeForm();
  // A No must leave the window open and the process running, so that the same window can be closed
  // again below.
  Answers = {false};
  form.Window()->close();
  EXPECT_EQ(Questions, QStringList{"Are you sure you want to exit setup?"});
  EXPECT_TRUE(form.Window()->isVisible());
  EXPECT_TRUE(ExitCodes.empty());

  Answers = {true};
  form.Window()->close();
  // The list is not cleared in between, so two means that the second attempt asked once more.
  EXPECT_EQ(Questions.size(), 2);
  EXPECT_EQ(ExitCodes, std::vector<int>{0});
}

TEST_F(WizardTest, ProceedWithoutLicenceShowsHintAndStartsNothing) {
  TTestForm& form = MakeForm();
  const TWizardControls& controls = form.Controls();
  // Shortens the time the hint stays up to 30 ms, so its disappearance can be awaited here.
  form.HintDisplay().Timer().SetInterval(30);
  controls.chkAgreeWithLevelAgreement->SetChecked(true);
  QTest::mouseClick(form.W(controls.btDownload), Qt::LeftButton);

  ASSERT_EQ(form.Hint().Anchor(), form.W(controls.chkAgreeWithLicense));
  EXPECT_EQ(form.Hint().Window()->text(), "Please accept License agreement");
  EXPECT_TRUE(form.BottomIs(controls.tsInput));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Hint().Window()->isVisible(); }, 5000));
  // The timer has to stop once it has hidden the hint and not go on firing.
  EXPECT_FALSE(form.HintDisplay().Timer().Enabled());

  // The mirror case: now the other box is the missing one, and the hint must move to it and change
  // its text.
  controls.chkAgreeWithLevelAgreement->SetChecked(false);
  controls.chkAgreeWithLicense->SetChecked(true);
  form.btDownloadClick();
  EXPECT_EQ(form.Hint().Anchor(), form.W(controls.chkAgreeWithLevelAgreement));
  EXPECT_EQ(form.Hint().Window()->text(), "Please accept Service Level agreement");
  // After both attempts nothing was requested and no package file was created, so the boxes are
  // checked before the download begins.
  EXPECT_EQ(Server.CountFor("/package"), 0u);
  EXPECT_TRUE(TempPackageFiles().isEmpty());
}

TEST_F(WizardTest, HintHidesWhenTheWindowMovesOrABoxIsTouched) {
  TTestForm& form = MakeForm();
  QWidget* window = form.Window();
  const TWizardControls& controls = form.Controls();
  // Four ways to send the hint away. The letter key changes no box, so a key press as such is
  // enough. The last one minimises the window, and each pass therefore begins by restoring it.
  const std::pair<const char*, std::function<void()>> triggers[] = {
      {"window moved", [&] { window->move(window->pos() + QPoint(15, 10)); }},
      {"box clicked", [&] { QTest::mouseClick(form.W(controls.chkAgreeWithLevelAgreement), Qt::LeftButton); }},
      {"key on a box", [&] { QTest::keyClick(form.W(controls.chkAgreeWithLicense), Qt::Key_A); }},
      {"window minimised", [&] { window->showMinimized(); }},
  };
  for (const auto& [what, trigger] : triggers) {
    SCOPED_TRACE(what);
    window->showNormal();
    // Keys reach only the focused box; it gets the focus before the hint shows.
    window->activateWindow();
    form.W(controls.chkAgreeWithLicense)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.W(controls.chkAgreeWithLicense)->hasFocus(); }, 2000));
    // The click of an earlier pass leaves the other box ticked. Keeping this one unticked makes
    // sure that btDownloadClick shows the hint and does not start a download.
    controls.chkAgreeWithLicense->SetChecked(false);
    form.btDownloadClick();
    ASSERT_TRUE(form.Hint().Window()->isVisible());
    trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Hint().Window()->isVisible(); }, 2000));
  }
}

TEST_F(WizardTest, EnterOnABoxWithTheOtherUncheckedMovesOnAndStartsNothing) {
  TTestForm& form = MakeForm();
  QCheckBox* license = form.W<QCheckBox>(form.Controls().chkAgreeWithLicense);
  QCheckBox* level = form.W<QCheckBox>(form.Controls().chkAgreeWithLevelAgreement);
  form.Window()->activateWindow();
  license->setChecked(true);
  license->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return license->hasFocus(); }, 2000));

  // With both boxes ticked Enter would start the download. With one missing it moves the focus to
  // that box.
  QTest::keyClick(license, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return level->hasFocus(); }, 2000));
  // Enter may move the focus but must not toggle either box, since that would give or withdraw
  // consent unasked.
  EXPECT_TRUE(license->isChecked());
  EXPECT_FALSE(level->isChecked());
  EXPECT_TRUE(form.BottomIs(form.Controls().tsInput));
  EXPECT_EQ(Server.CountFor("/package"), 0u);
  EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(WizardTest, ExceptionEscapingAHandlerGoesToTheCrashReportAndTheWizardCarriesOn) {
  TTestForm& form = MakeForm();
  // Throws from inside an event handler, the place where an error in the wizard's own handlers
  // would come from. The exception has to be caught on the way out of sendEvent; if it came
  // through, the test would fail there.
  struct Thrower : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw EConvertError("'abc' is not a valid integer value");
      return QObject::event(e);
    }
  } thrower;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &event);

  // The crash is reported under the name of the exception type, without the message text, and the
  // user sees no box.
  EXPECT_EQ(Tracker().Crashes(), QStringList{"EConvertError"});
  EXPECT_TRUE(Warnings.isEmpty());
  // Changing the page afterwards shows that the form still works after the exception.
  form.ShowTopPage(form.Controls().tsPromo);
  EXPECT_TRUE(form.TopIs(form.Controls().tsPromo));
}
