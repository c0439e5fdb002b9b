// The form the Linux program shows, on the Qt controls and the program's own
// services: the Qt download against the loopback server, the system install
// services with the signature check, and the test package as installer and
// installed application; the agreement viewer as a real window.

#include <QScreen>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "platform/Resources.h"
#include "ui/qt/QtControlCore.h"
#include "ui/qt/QtUi.h"
#include "wizard/uAgreements.h"
#include "wizard/uOnlineAdSource.h"
#include "wizard/uPackageDownload.h"
#include "wizard/uSystemInstallServices.h"
#include "wizard/uWizardForm.h"

namespace {

class PortableFormTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    FPreviousUi = SetUi(&Ui);
  }
  void TearDown() override {
    Portable.reset();
    SetUi(FPreviousUi);
    WizardTest::TearDown();
  }

  TQtUi Ui;
  TPackageDownload Download;
  TOnlineAdSource Ads;
  std::unique_ptr<TTestForm> Portable;

 private:
  IUi* FPreviousUi = nullptr;
};

// Shows the form with both agreements accepted.
QWidget* ShowAccepted(TTestForm& AForm) {
  QWidget* window = QtWidgetOf(&AForm.Form());
  AForm.Form().Show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  AForm.Controls().chkAgreeWithLicense->SetChecked(true);
  AForm.Controls().chkAgreeWithLevelAgreement->SetChecked(true);
  return window;
}

TEST_F(PortableFormTest, InstallModeDownloadsChecksRunsTheInstallerLaunchesAndEnds) {
  ServePackage("/package");
  Download.SetRetryTickInterval(20);
  Download.SetProgressInterval(10);
  TSystemInstallServices install(ParsePublisherKeys(PublisherKeyLine().toStdString()));
  Portable = TWizardForm::Create<TTestForm>(std::vector<std::string>{"QuaylineManagerSetup"}, DefaultValues(), Download,
                                            install, Ads);
  QWidget* window = ShowAccepted(*Portable);

  // The whole sequence runs inside the click, up to the process's end.
  QTest::mouseClick(QtWidgetOf(Portable->Controls().btDownload), Qt::LeftButton);

  ASSERT_EQ(Server.RequestsFor("/package").size(), 1u);
  const QStringList installs = TraceLines("install");
  ASSERT_EQ(installs.size(), 1);
  // The package ran from the checked, owner-only file in the temporary folder
  // with only the silent switch.
  const QStringList install0 = installs.first().split('\t');
  ASSERT_EQ(install0.size(), 4);
  EXPECT_EQ(install0[1], "700");
  EXPECT_TRUE(install0[2].startsWith(TempDir + "/tw_")) << install0[2].toStdString();
  EXPECT_TRUE(install0[2].endsWith(".exe"));
  EXPECT_EQ(install0[3], "/VERYSILENT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !TraceLines("launched").isEmpty(); }, 10000));
  EXPECT_EQ(TraceLines("launched").first().split('\t'),
            (QStringList{"launched", InstallDir + "/" + DefaultValues().ExeName}));
  EXPECT_FALSE(QFile::exists(install0[2]));
  EXPECT_TRUE(TempPackageFiles().isEmpty());
  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  EXPECT_TRUE(window->isHidden());
  EXPECT_TRUE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_success"));
}

TEST_F(PortableFormTest, AConfirmedCancelStopsTheDownloadAndEndsWithoutTheExitQuestion) {
  ServePackage("/package", fixtures::Route{.Body = std::string(4 << 20, '\0'),
                                           .FaultMode = fixtures::Fault::Drip,
                                           .DripChunk = 4096,
                                           .DripDelay = std::chrono::milliseconds(10)});
  Download.SetRetryTickInterval(20);
  Download.SetProgressInterval(10);
  TSystemInstallServices install(ParsePublisherKeys(PublisherKeyLine().toStdString()));
  Portable = TWizardForm::Create<TTestForm>(std::vector<std::string>{"QuaylineManagerSetup"}, DefaultValues(), Download,
                                            install, Ads);
  ShowAccepted(*Portable);
  QStringList questions;
  Ui.SetBoxPresenter([&questions](QMessageBox& ABox) {
    questions << ABox.text();
    return QMessageBox::Yes;
  });
  When([this] { return Portable->Controls().prMain->Progress() > 0; },
       [this] { QTest::mouseClick(QtWidgetOf(Portable->Controls().FCancelButton), Qt::LeftButton); });

  QTest::mouseClick(QtWidgetOf(Portable->Controls().btDownload), Qt::LeftButton);

  EXPECT_EQ(questions, QStringList{"Are you sure you want to cancel progress and exit setup?"});
  // The download stopped there, rather than running to its end first.
  EXPECT_LT(Portable->Controls().prMain->Progress(), 4 << 20);
  EXPECT_TRUE(TraceLines("install").isEmpty());
  EXPECT_TRUE(TempPackageFiles().isEmpty());
  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  EXPECT_TRUE(Warnings.isEmpty());
}

// The site is down (nothing listens at its port): each link shows the
// program's own copy in a real modal window over the wizard, which OK or the
// close box ends.
TEST_F(PortableFormTest, AgreementLinksShowTheBuiltInCopyCentredOnTheWizardUntilOkOrTheCloseBox) {
  TSystemInstallServices install(ParsePublisherKeys(PublisherKeyLine().toStdString()));
  Portable = TWizardForm::Create<TTestForm>(std::vector<std::string>{"QuaylineManagerSetup"}, DefaultValues(), Download,
                                            install, Ads);
  QWidget* wizard = QtWidgetOf(&Portable->Form());
  Portable->Form().Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  // Far enough from the screen's top left that the larger viewer, centred,
  // is not pushed back onto the screen.
  wizard->move(300, 200);
  Portable->Agreements().SetSiteUrl(fixtures::TestServer::ClosedPortUrl(""));

  enum class TCloseBy { OkButton, CloseBox };
  const struct {
    const char* Name;
    ILabel* Link;
    const char* Title;
    const char* Resource;
    const std::string& (TAgreements::*Cache)() const;
    TCloseBy CloseBy;
  } cases[] = {
      {"licence by OK", Portable->Controls().lblLicenseAgreement, "License Agreement", "LicenseAgreement",
       &TAgreements::LicenseText, TCloseBy::OkButton},
      {"service level by the close box", Portable->Controls().lblServiceLevelAgreement, "Service Level Agreement",
       "ServiceLevelAgreement", &TAgreements::ServiceLevelText, TCloseBy::CloseBox},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The memo shows CR LF breaks as plain line ends.
    const QString builtIn = Q(LoadResourceBytes(c.Resource)).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bool acted = false;
    When([] { return QApplication::activeModalWidget() && QApplication::activeModalWidget()->isVisible(); },
         [&] {
           acted = true;
           QWidget* viewer = QApplication::activeModalWidget();
           EXPECT_EQ(viewer->windowTitle(), QString::fromLatin1(c.Title));
           EXPECT_EQ(viewer->windowHandle()->transientParent(), wizard->windowHandle()) << "kept above the wizard";
           // 800 x 700 is the window's own size, frame included, and the
           // window lies inside the work area, centred on the wizard where
           // that leaves it inside. Doubled centres keep the comparison in
           // whole pixels.
           const QRect area = viewer->screen()->availableGeometry();
           const QRect main = wizard->frameGeometry(), shown = viewer->frameGeometry();
           EXPECT_EQ(shown.size(), QSize(800, 700).boundedTo(area.size()));
           EXPECT_TRUE(area.contains(shown));
           const QPoint centred((2 * main.x() + main.width() - shown.width()) / 2,
                                (2 * main.y() + main.height() - shown.height()) / 2);
           if (area.contains(QRect(centred, shown.size()))) {
             EXPECT_LE(std::abs(shown.x() - centred.x()), 1);
             EXPECT_LE(std::abs(shown.y() - centred.y()), 1);
           }
           const auto* memo = viewer->findChild<QPlainTextEdit*>();
           auto* ok = viewer->findChild<QWidget*>(QStringLiteral("btOk"));
           EXPECT_TRUE(memo && ok) << "the viewer lacks its memo or OK";
           if (memo) EXPECT_EQ(memo->toPlainText(), builtIn);
           if (c.CloseBy == TCloseBy::OkButton && ok)
             QTest::mouseClick(ok, Qt::LeftButton);
           else
             viewer->windowHandle()->close();  // what the window system sends for the close box
         });

    // The modal run is inside the click: it returns once the viewer has closed.
    QTest::mouseClick(QtWidgetOf(c.Link), Qt::LeftButton);

    EXPECT_TRUE(acted) << "the viewer never showed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ((Portable->Agreements().*c.Cache)(), LoadResourceBytes(c.Resource)) << "the built-in copy is remembered";
  }
}

// The built-in texts are stored as the viewer shows them, CR LF after every line.
TEST(BuiltInAgreements, ComeBackUnchangedAsViewerText) {
  for (const char* name : {"LicenseAgreement", "ServiceLevelAgreement"}) {
    const std::string raw = LoadResourceBytes(name);
    EXPECT_TRUE(raw.ends_with("\r\n")) << name;
    EXPECT_EQ(AgreementResourceText(raw), raw) << name;
  }
}

}  // namespace
