// The download-and-install sequence of the portable form and the buttons that
// start it.

#include "analytics/uAnalyticsTracker.h"
#include "platform/Exception.h"
#include "platform/ProcessExit.h"
#include "platform/Text.h"
#include "wizard/uInstallRules.h"
#include "wizard/uWizardForm.h"
#include "wizard/uWizardTexts.h"
#include "wizard/uWorkerWait.h"

namespace {

template <class TAction>
class TScopeExit {
 public:
  explicit TScopeExit(TAction AAction) : FAction(std::move(AAction)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  TAction FAction;
};

}  // namespace

void TWizardForm::btUpdateUpdateBottomClick() {
  // Neither waited for nor checked: a dead window just loses the request.
  if (FCommandLine.WindowHandle != 0) FInstall.PostWindowMessage(FCommandLine.WindowHandle, kCloseApplicationMessage);
  DownloadAndInstall(FCommandLine.PackageUrl, false);
}

void TWizardForm::DownloadAndInstall(const std::string& APackageUrl, bool AHandCancelButtons) {
  StartPromoRotation();
  FControls.prMain->SetProgress(0);
  FControls.lbProcess->SetCaption(WizardTexts::kDownloading);
  ShowBottomPage(FControls.tsProgress);

  const std::string fileName = FInstall.CreateTempPackageFile();
  FPackageFileName = fileName;
  TScopeExit deletePackage([this, &fileName] {
    FInstall.DeleteFileIfExists(fileName);
    FPackageFileName.clear();
  });

  std::string errorText;
  {
    FDownloading = true;
    FCancelButtonsHanded = AHandCancelButtons;
    TScopeExit downloadEnded([this] { FDownloading = false; });
    errorText = FDownload.Download(APackageUrl, fileName, kRetryTimeout,
                                   [this](std::int32_t ATotalSize, std::int32_t AReaded, std::optional<int> ARetry) {
                                     DownloadProgress(ATotalSize, AReaded, ARetry);
                                   });
  }

  if (FCancelPressed) {
    FInstall.DeleteFileIfExists(fileName);
    ReturnToStart(std::string());
    return;
  }
  const std::string failure = TrimText(errorText);
  if (!failure.empty()) {
    GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_fail");
    ReturnToStart(DownloadFailureWarning(failure));
    return;
  }

  ShowBottomPage(FControls.tsProgressMarq);
  FControls.lbProgressMarguee->SetCaption(WizardTexts::kVerifying);
  FCancelPressed = false;
  // Neither the check nor the installation can be cancelled.
  FControls.FCancelMargButton->SetVisible(false);

  const TPackageCheck check = FInstall.CheckPackage(fileName, APackageUrl);
  if (!check.Verified) {
    // Nothing of the package ran; it is deleted on the way out.
    GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_fail");
    GetAnalyticsTracker()->SendException(check.FailureTag);
    ReturnToStart(check.ErrorMessage);
    return;
  }
  // Only a package that may run counts as a successful download.
  GetAnalyticsTracker()->SendEvent(atMiniInstaller, "User_downloaded_TW_success");
  FControls.lbProgressMarguee->SetCaption(WizardTexts::kInstalling);
  if (RunInstaller(fileName, check.Handle, errorText)) {
    LaunchInstalledApp();
    FInstall.DeleteFileIfExists(fileName);
    // The user is done: the window goes at once, and the hits of this run get
    // a short, bounded moment to leave instead of dying with the process.
    FForm->Hide();
    GetAnalyticsTracker()->WaitUntilSent(kAnalyticsGrace);
    TerminateOwnProcess(0);
    return;
  }
  ReturnToStart(errorText);
}

void TWizardForm::ReturnToStart(const std::string& AMessage) {
  ShowBottomPage(UpdateMode() ? FControls.tsUpdateBottom : FControls.tsInput);
  StopPromoRotation();
  if (AMessage.empty()) {
    // A confirmed cancel: leave without asking again.
    FNeedExitConfirmation = false;
    Close();
    return;
  }
  Ui().ShowWarning(AMessage);
}

bool TWizardForm::RunInstaller(const std::string& AFileName, std::int64_t AHandle, std::string& AErrorStr) {
  try {
    // The installer's own failure is its error text; only a worker that
    // cannot be had at all goes to analytics below.
    std::string workerError;
    RunOnWorkerHandlingMessages([this, &AFileName, AHandle, &workerError] {
      try {
        FInstall.RunHiddenAndWait(InstallerCommandLine(AFileName), AHandle);
      } catch (const std::exception& E) {
        workerError = ExceptionMessage(E);
      }
    });
    AErrorStr = workerError;
  } catch (const std::exception& E) {
    GetAnalyticsTracker()->SendException(ExceptionClassName(E));
    AErrorStr = ExceptionMessage(E);
    return false;
  }
  return AErrorStr.empty();
}

void TWizardForm::LaunchInstalledApp() {
  std::string installFolder;
  if (!FInstall.ReadRegistryString(UninstallKey(GetAppId()), kAppPathValue, installFolder)) return;
  const std::string program = InstalledProgramPath(installFolder, GetAppExeName());
  if (FInstall.FileExists(program)) FInstall.RunProgram("\"" + program + "\"");
}
