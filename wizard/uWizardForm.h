// The wizard's main form written once against the control interfaces: its
// window and controls made in the designed order, the close box's exit
// question, the progress and retry countdown display, the cancel questions,
// the rotation of online ads and built-in banners, the agreement check and the
// download-and-install sequence (uWizardSequence.cpp). A product form answers
// the product hooks; create it through Create<TForm>(...), which runs
// FormCreate once the hooks can be called. UI thread only; needs the edition's
// user interface (SetUi) and message loop (SetMessageLoop) installed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/uPromoInfo.h"
#include "platform/MessageLoop.h"
#include "profile/IConstInterface.h"
#include "wizard/uAdSource.h"
#include "wizard/uAgreements.h"
#include "wizard/uCommandLine.h"
#include "wizard/uDownloadService.h"
#include "wizard/uHintDisplay.h"
#include "wizard/uInputPage.h"
#include "wizard/uInstallServices.h"
#include "wizard/uWizardControls.h"
#include "wizard/uWizardPages.h"

class TWizardForm : public IConstInterface {
 public:
  // AArguments as the program got them: element 0 is the program. AResources
  // gives the bytes of the skin, the logo and the banners by name (the
  // program's own LoadResourceBytes), raising EResNotFound for a missing one.
  // The services are the edition's and outlive the form.
  TWizardForm(std::vector<std::string> AArguments, TPromoSource AResources, IDownloadService& ADownload,
              IInstallServices& AInstall, IAdSource& AAds);
  // Sends the closing analytics event (none of the wizard's own ends get here).
  ~TWizardForm() override;
  TWizardForm(const TWizardForm&) = delete;
  TWizardForm& operator=(const TWizardForm&) = delete;

  // The form with every page made.
  template <class TForm, class... TArgs>
  static std::unique_ptr<TForm> Create(TArgs&&... args) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    form->FormCreate();
    form->CompleteForm();
    return form;
  }
  // The form with only what its first picture shows: the pages the mode
  // starts on. The others are made on the UI thread once the window has
  // painted (OnFirstPaint), or at once when something needs them first (a
  // click on Proceed, a progress report); until then Controls() holds null
  // for their controls. What the program starts with.
  template <class TForm, class... TArgs>
  static std::unique_ptr<TForm> CreateFirstPageFirst(TArgs&&... args) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    form->FormCreate();
    form->FForm->OnFirstPaint = [self = form.get()] { self->CompleteForm(); };
    return form;
  }

  // Makes the pages the form does not have yet and sets them up; nothing
  // when it has them all.
  void CompleteForm();

  // Product hooks.
  virtual std::string GetAppShortName() = 0;
  virtual std::string GetAppCode() = 0;
  virtual std::string GetAppDisplayName() = 0;
  virtual std::string GetAppSiteUrl() = 0;
  // The package that install mode downloads.
  virtual std::string InstallPackageUrl() = 0;
  virtual std::string GetAppId() = 0;
  virtual std::string GetAppExeName() = 0;
  virtual std::string GetAdsZoneUrl() = 0;
  std::string GetGoogleAnalyticsTrackID() override = 0;

  // IConstInterface, answered from the hooks.
  std::string GetBaseManagerSiteUrl() override { return GetAppSiteUrl(); }
  std::string GetShortManagerName() override { return GetAppShortName(); }
  std::string GetDisplayProjectName() override { return "Corvane " + GetAppShortName(); }
  std::string GetProductCode() override { return GetAppCode(); }

  // The first banner list; a product form may refine it.
  virtual void FillPromoInfo(TPromoInfo& APromoInfo);

  // Pages.
  void ShowTopPage(IPage* APage) { FPages.ShowTopPage(APage); }
  void ShowBottomPage(IPage* APage) { FPages.ShowBottomPage(APage); }

  // A progress report. ARetrySecondsLeft is given when the report comes from
  // the downloader's own retry wait rather than from a running request.
  void DownloadProgress(std::int32_t ATotalSize, std::int32_t AReaded,
                        std::optional<int> ARetrySecondsLeft = std::nullopt);

  // The cancel questions; each returns whether the user confirmed.
  bool ConfirmCancel();
  // The gauge page's button: in update mode a Yes goes on to the window's
  // close with its exit question, in install mode it ends the sequence.
  bool CancelButtonClick();
  // The marquee page's button: a Yes ends the sequence.
  bool CancelMarqButtonClick();
  // A Yes that stops the download it was handed ends the wizard there and
  // then, as the sequence's own quiet close would once it unwound.
  void EndAfterConfirmedCancel();
  bool CancelPressed() const { return FCancelPressed; }

  // The close box, the update page's cancel button, or a confirmed cancel.
  void Close() { FForm->Close(); }
  void SetNeedExitConfirmation(bool ANeed) { FNeedExitConfirmation = ANeed; }
  bool NeedExitConfirmation() const { return FNeedExitConfirmation; }

  // The built-in banner rotation on the top page.
  void StartPromoRotation();
  // Stops it and shows the mode's first top page again.
  void StopPromoRotation();
  // An online ad while the ad list holds any, else the next built-in banner.
  void ShowNextPromo();
  // Opens the target of the ad on show; a built-in banner has none.
  void imgOnlineAddsClick();
  void wlOpenReleaseNotesClick();
  const std::string& CurrentAddUrl() const { return FCurrentAddUrl; }

  // False, with a hint at the first box left unchecked, until both agreements are accepted.
  bool CheckAgreements() { return FInputPage->CheckAgreements(); }

  bool UpdateMode() const { return FCommandLine.UpdateMode; }
  const TCommandLine& CommandLine() const { return FCommandLine; }
  IForm& Form() const { return *FForm; }
  const TWizardControls& Controls() const { return FControls; }
  THintDisplay& HintDisplay() { return *FHint; }
  const ITimer& PromoTimer() const { return *FPromoTimer; }
  TAgreements& Agreements() { return FAgreements; }

  // The download's retry window in seconds.
  static constexpr int kRetryTimeout = 30;
  // Asks the running application to close before it is updated (WM_USER + 197).
  static constexpr std::uint32_t kCloseApplicationMessage = 1221;
  // How long a successful run lets queued analytics hits leave, its window
  // already hidden, before the process ends.
  static constexpr std::chrono::milliseconds kAnalyticsGrace{1500};

  // The banner interval in milliseconds, shortened by tests.
  void SetPromoInterval(int AMilliseconds) { FPromoInterval = AMilliseconds; }
  int PromoInterval() const { return FPromoInterval; }

 protected:
  void FormCreate();

  // "Proceed to Installation": the agreement check, then the sequence on the
  // progress pages.
  void btDownloadClick();
  // "Install (Tillwright will be closed)": asks the running application to
  // close, then the sequence on the command line's package.
  void btUpdateUpdateBottomClick();
  // The download-and-install sequence; returns once it has ended, handling
  // messages meanwhile. AHandCancelButtons lets a confirmed cancel on the
  // progress pages stop the download itself. Its orderly ends terminate the
  // own process.
  virtual void DownloadAndInstall(const std::string& APackageUrl, bool AHandCancelButtons);
  // Back to the start pages with a warning, or, with none, closes quietly.
  void ReturnToStart(const std::string& AMessage);
  // Runs the package silently on a worker, handling messages until it ends;
  // true when AErrorStr is empty afterwards.
  bool RunInstaller(const std::string& AFileName, std::int64_t AHandle, std::string& AErrorStr);
  void LaunchInstalledApp();
  // The agreement links: the site's text once per run, else the built-in copy.
  virtual void ShowLicenseAgreement() { FAgreements.ShowLicenseAgreement(); }
  virtual void ShowServiceLevelAgreement() { FAgreements.ShowServiceLevelAgreement(); }
  // The picture of the three logo images: the co-branded one when the package
  // carries a logo that decodes, else the built-in one; null when neither.
  virtual TPictureRef LogoPicture();

 private:
  bool CloseQuery();
  // What form creation does for the controls of one page once they exist.
  void SetUpPage(IPage* APage);
  void PromoTimerTick();
  // False when the ad cannot be shown.
  bool ShowNextAd();

  std::vector<std::string> FArguments;
  TPromoSource FResources;
  IDownloadService& FDownload;
  IInstallServices& FInstall;
  IAdSource& FAds;
  TAgreements FAgreements;
  std::string FCurrentAddUrl;
  TCommandLine FCommandLine;
  std::unique_ptr<IForm> FForm;
  TWizardControls FControls;
  TWizardPages FPages;
  std::unique_ptr<THintDisplay> FHint;
  std::unique_ptr<TInputPage> FInputPage;
  std::unique_ptr<ITimer> FPromoTimer;
  std::unique_ptr<TPromoInfo> FPromoInfo;
  // The logo images' picture, shared by the pages made later.
  TPictureRef FLogo;
  bool FCancelPressed = false;
  // A download runs, and whether it was handed the cancel buttons.
  bool FDownloading = false;
  bool FCancelButtonsHanded = false;
  // The running sequence's package file, so that a close from inside one of
  // its waits deletes it too; empty outside the sequence.
  std::string FPackageFileName;
  bool FNeedExitConfirmation = true;
  int FPromoInterval = 10000;
  // Calls queued to the loop hold it weakly: one left after the form is gone does nothing.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
