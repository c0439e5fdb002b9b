// The download-and-install sequence and the buttons that start it.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "analytics/uAnalyticsTracker.h"
#include "platform/Exception.h"
#include "platform/Process.h"
#include "platform/ProcessExit.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "platform/Text.h"
#include "platform/WindowMessage.h"
#include "platform/posix/PosixProcess.h"
#include "transfer/MI.Downloader.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uDialogs.h"
#include "wizard/uFormRules.h"
#include "wizard/uInstallRules.h"
#include "wizard/uInstallThread.h"
#include "wizard/uLicenses.h"
#include "wizard/uWizardTexts.h"

namespace {

// Asks the running application to close before it is updated (WM_USER + 197).
constexpr std::uint32_t kCloseApplicationMessage = 1221;

template <class TAction>
class ScopeExit {
 public:
  explicit ScopeExit(TAction action) : FAction(std::move(action)) {}
  ~ScopeExit() { FAction(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  TAction FAction;
};

}  // namespace

void TfmBaseMainForm::btDownloadClick() {
  if (!CheckAgreements()) return;
  ShowTopPage(tsProgressTop);
  FCancelPressed = false;
  DownloadAndInstall(InstallPackageUrl(), true);
}

bool TfmBaseMainForm::CheckAgreements() {
  HideBalloonHint();
  const TAgreementBox unaccepted =
      FirstUnacceptedAgreement(chkAgreeWithLicense->isChecked(), chkAgreeWithLevelAgreement->isChecked());
  if (unaccepted == TAgreementBox::None) return true;
  ShowBalloonHint(unaccepted == TAgreementBox::License ? chkAgreeWithLicense : chkAgreeWithLevelAgreement,
                  AcceptAgreementHint(unaccepted));
  return false;
}

void TfmBaseMainForm::btUpdateUpdateBottomClick() {
  // Neither waited for nor checked: a dead window just loses the request.
  if (FCommandLine.WindowHandle != 0)
    PostWindowMessage(static_cast<std::uint64_t>(FCommandLine.WindowHandle), kCloseApplicationMessage, 0, 0);
  DownloadAndInstall(QString::fromStdString(FCommandLine.PackageUrl), false);
}

void TfmBaseMainForm::btCancelUpdateBottomClick() { close(); }

void TfmBaseMainForm::chkAgreeWithLicenseClick() { HideBalloonHint(); }

void TfmBaseMainForm::lblLicenseAgreementClick() {
  HideBalloonHint();
  ShowLicenseAgreement();
}

void TfmBaseMainForm::lblServiceLevelAgreementClick() {
  HideBalloonHint();
  ShowServiceLevelAgreement();
}

void TfmBaseMainForm::DownloadAndInstall(const QString& APackageUrl, bool AHandCancelButtons) {
  StartPromoRotation();
  prMain->setValue(0);
  lbProcess->setText(WizardTexts::kDownloading);
  ShowBottomPage(tsProgress);

  const QString fileName = GetTempPackageFileName();
  FPackageFileName = fileName;
  ScopeExit deletePackage([this, &fileName] {
    DeleteFileIfExists(fileName.toStdString());
    FPackageFileName.clear();
  });

  std::string errorText;
  FDownloader.reset();
  FDownloader = std::make_unique<TDownloader>(APackageUrl.toStdString(), fileName.toStdString());
  FDownloader->SetRetryTimeout(FRetryTimeout)
      ->SetRetryTickInterval(FRetryTickInterval)
      ->SetProgressInterval(FProgressInterval)
      ->SetProgressCallback([this](TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
        DownloadProgress(Sender, TotalSize, Readed);
      })
      ->SetErrorStr(&errorText);
  // Handed over, a confirmed cancel stops the download itself; otherwise a
  // cancel goes through the window's close (see CancelButtonClick).
  FCancelButtonsHanded = AHandCancelButtons;
  {
    ScopeExit freeDownloader([this] {
      FDownloader.reset();
      FCancelButtonsHanded = false;
    });
    FDownloader->StartDownload();
  }

  if (FCancelPressed) {
    DeleteFileIfExists(fileName.toStdString());
    ReturnToStart(QString());
    return;
  }
  const QString failure = QString::fromStdString(TrimText(errorText));
  if (!failure.isEmpty()) {
    GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_fail");
    ReturnToStart(QString::fromStdString(DownloadFailureWarning(failure.toStdString())));
    return;
  }

  ShowBottomPage(tsProgressMarq);
  lbProgressMarguee->setText(WizardTexts::kVerifying);
  FCancelPressed = false;
  // Neither the check nor the installation can be cancelled.
  FCancelMargButton->hide();

  TVerifiedPackage package;
  QString stepError;
  if (!CheckDownloadedPackage(fileName, APackageUrl, package, stepError)) {
    ReturnToStart(stepError);
    return;
  }
  // Only a package that may run counts as a successful download.
  GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_success");
  lbProgressMarguee->setText(WizardTexts::kInstalling);
  if (RunInstaller(fileName, static_cast<int>(package.Stream()->NativeHandle()), stepError)) {
    LaunchInstalledApp();
    DeleteFileIfExists(fileName.toStdString());
    // The user is done: the window goes at once, and the hits of this run get
    // a short, bounded moment to leave instead of dying with the process.
    hide();
    GetAnalyticsTracker()->WaitUntilSent(kAnalyticsGrace);
    TerminateOwnProcess(0);
    return;
  }
  ReturnToStart(stepError);
}

void TfmBaseMainForm::ReturnToStart(const QString& AMessage) {
  ShowBottomPage(FUpdateMode ? tsUpdateBottom : tsInput);
  StopPromoRotation();
  if (AMessage.isEmpty()) {
    // A confirmed cancel: leave without asking again.
    FNeedExitConfirmation = false;
    close();
    return;
  }
  ShowWarning(this, AMessage);
}

QString TfmBaseMainForm::GetTempPackageFileName() {
  // Created here, exclusively and owner-only, so nobody can plant a file or a
  // link under the name between now and the run of the package.
  return QString::fromStdString(CreateUniqueTempFile("tw_", ".exe"));
}

std::vector<TPublisherKey> TfmBaseMainForm::GetPublisherKeys() { return PinnedPublisherKeys(); }

bool TfmBaseMainForm::CheckDownloadedPackage(const QString& AFileName, const QString& APackageUrl,
                                             TVerifiedPackage& APackage, QString& AErrorStr) {
  // The signature fetch can take as long as a request may; the window stays alive meanwhile.
  const std::vector<TPublisherKey> keys = GetPublisherKeys();
  TVerifiedPackage result;
  std::unique_ptr<QThread> worker(QThread::create([&result, &AFileName, &APackageUrl, &keys] {
    result = VerifyDownloadedPackage(AFileName.toStdString(), APackageUrl.toStdString(), keys);
  }));
  WaitHandlingEvents(*worker);
  if (!result.Verified()) {
    // The package is deleted on the way out of the sequence; nothing of it ran.
    GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_fail");
    GetAnalyticsTracker()->SendException(result.FailureTag());
    AErrorStr = QString::fromStdString(result.ErrorMessage());
    return false;
  }
  APackage = std::move(result);
  return true;
}

void TfmBaseMainForm::WaitHandlingEvents(QThread& AWorker) {
  bool ended = false;
  // Queued to this thread, so the end also wakes the wait below.
  connect(
      &AWorker, &QThread::finished, this, [&ended] { ended = true; }, Qt::QueuedConnection);
  AWorker.start();
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  AWorker.wait();
}

bool TfmBaseMainForm::RunInstaller(const QString& AFileName, int AExecFd, QString& AErrorStr) {
  try {
    TInstallThread worker(AFileName, AExecFd);
    worker.ExternalErrorStr = &AErrorStr;
    WaitHandlingEvents(worker);
  } catch (const std::exception& e) {
    GetAnalyticsTracker()->SendException(ExceptionClassName(e));
    AErrorStr = QString::fromStdString(ExceptionMessage(e));
    return false;
  }
  return AErrorStr.isEmpty();
}

void TfmBaseMainForm::RunHiddenAndWait(const QString& ACommandLine, int AExecFd) {
  // Linux: the package runs from the descriptor its signature was checked through.
  const TProcessResult result = SpawnHiddenAndWait(SplitCommandLine(ACommandLine.toStdString()), AExecFd);
  // A package that cannot even start has installed nothing: that is a failure.
  if (!result.Started) throw EOSError(SysErrorMessage(result.StartError), result.StartError);
  // Any exit code counts as a finished installation; only a lost one is an error.
  if (!result.ExitCodeRead) throw EOSError(SysErrorMessage(result.WaitError), result.WaitError);
}

void TfmBaseMainForm::RunProgram(const QString& ACommandLine) { ::RunProgram(ACommandLine.toStdString()); }

void TfmBaseMainForm::LaunchInstalledApp() {
  std::string installFolder;
  if (!ReadRegistryString(UninstallKey(GetAppId().toStdString()), kAppPathValue, installFolder)) return;
  const QString program = QString::fromStdString(InstalledProgramPath(installFolder, GetAppExeName().toStdString()));
  if (QFile::exists(program)) RunProgram("\"" + program + "\"");
}
