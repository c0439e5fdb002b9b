// The form the Linux program shows, on the Qt controls and the program's own
// services: the Qt download against the loopback server, the system install
// services with the signature check, and the test package as installer and
// installed application.

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "WizardFixture.h"
#include "wizard/uPackageDownload.h"
#include "platform/Resources.h"
#include "ui/qt/QtControlCore.h"
#include "ui/qt/QtUi.h"
#include "wizard/uOnlineAdSource.h"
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

}  // namespace
