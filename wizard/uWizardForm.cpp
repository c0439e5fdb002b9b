#include "wizard/uWizardForm.h"

#include <ProductSettings.h>

#include "analytics/uAnalyticsTracker.h"
#include "analytics/uSendThread.h"
#include "content/uInstallerCobranding.h"
#include "diagnostics/uLog.h"
#include "diagnostics/uMachineToken.h"
#include "platform/Exception.h"
#include "platform/ProcessExit.h"
#include "profile/uConstants.h"
#include "ui/EventHandler.h"
#include "ui/StartupMarks.h"
#include "wizard/uFormRules.h"
#include "wizard/uWizardTexts.h"

TWizardForm::TWizardForm(std::vector<std::string> AArguments, TPromoSource AResources, IDownloadService& ADownload,
                         IInstallServices& AInstall, IAdSource& AAds)
    : FArguments(std::move(AArguments)),
      FResources(std::move(AResources)),
      FDownload(ADownload),
      FInstall(AInstall),
      FAds(AAds),
      FAgreements(ProductSettings::AgreementSiteUrl, FResources),
      FCommandLine(ParseCommandLine(FArguments)),
      FForm(Ui().CreateForm("fmMain")),
      FControls(CreateStartControls(*FForm, FCommandLine.UpdateMode)),
      FPages(*FForm, FControls),
      FHint(std::make_unique<THintDisplay>(*FForm->BalloonHint())),
      FPromoTimer(MessageLoop().CreateTimer([this] { PromoTimerTick(); })) {
  StartupMark("first page's controls");
  FInputPage = std::make_unique<TInputPage>(
      FControls, *FHint,
      TInputPage::THandlers{[this] { btDownloadClick(); }, [this] { ShowLicenseAgreement(); },
                            [this] { ShowServiceLevelAgreement(); }});
}

namespace {

const std::string kMiniInstaller = "Mini Installer";

}  // namespace

TWizardForm::~TWizardForm() {
  FPromoTimer->SetEnabled(false);
  GetAnalyticsTracker()->SendEvent(atClose, kMiniInstaller);
  TConstants* constants = TConstants::GetInstance();
  if (constants->ConstInterface() == this) constants->SetConstInterface(nullptr);
  // The form's events call into this; none may arrive once it is gone.
  FForm->OnCloseQuery = nullptr;
  FForm->OnWindowMessage = nullptr;
  FForm->OnFirstPaint = nullptr;
  if (Ui().MainForm() == FForm.get()) Ui().SetMainForm(nullptr);
}

void TWizardForm::FormCreate() {
  FNeedExitConfirmation = true;
  // Reports queue from here on, but none leaves before the loop runs, once the
  // window has shown: the first one to leave loads the HTTP stack.
  HoldAnalyticsSending();
  // The tracker reads the product constants once, when it is first used below.
  TConstants::GetInstance()->SetConstInterface(this);
  GetAnalyticsTracker()->SetClientID(GetMachineClientToken());
  FForm->OnCloseQuery = [this] { return CloseQuery(); };
  FForm->OnWindowMessage = [this](std::uint32_t AMessage) { FHint->WindowMessage(AMessage); };
  // Queued: the fetches' threads start once the loop runs, after creation,
  // and nothing needs an ad before a download starts.
  MessageLoop().Post([this, alive = std::weak_ptr<bool>(FAlive)] {
    if (alive.lock()) FAds.DownloadAndCacheAds(GetAdsZoneUrl(), 10);
  });
  SetApplicationExceptionHook([](const std::exception& E) { TExceptionHandler::OnException(nullptr, E); });

  // Without a skin the backend's own look stays.
  try {
    FForm->ApplySkin(FResources("MI_SKIN"));
  } catch (const EResNotFound&) {
  }
  StartupMark("skin");
  // Decoded once for the three logo images, whenever their pages are made.
  FLogo = LogoPicture();
  StartupMark("logo");
  for (IPage* page :
       {FControls.tsMain, FControls.tsProgressTop, FControls.tsPromo, FControls.tsUpdate, FControls.tsOnlineAdds,
        FControls.tsInput, FControls.tsProgress, FControls.tsProgressMarq, FControls.tsUpdateBottom})
    if (page) SetUpPage(page);

  if (UpdateMode()) {
    ShowTopPage(FControls.tsUpdate);
    ShowBottomPage(FControls.tsUpdateBottom);
  } else {
    ShowBottomPage(FControls.tsInput);
    ShowTopPage(FControls.tsMain);
  }
  const std::string title = WizardTitle(UpdateMode(), GetAppDisplayName());
  Ui().SetApplicationTitle(title);
  FForm->SetCaption(title);
  Ui().SetMainForm(FForm.get());
  GetAnalyticsTracker()->SendEvent(atOpen, kMiniInstaller);
  MessageLoop().Post([] { ReleaseAnalyticsSending(); });
}

void TWizardForm::CompleteForm() {
  const std::vector<IPage*> made = CreateRemainingPages(*FForm, FControls);
  if (made.empty()) return;
  StartupMark("other pages, from");
  for (IPage* page : made) SetUpPage(page);
  StartupMark("other pages, to");
}

void TWizardForm::SetUpPage(IPage* APage) {
  TWizardControls& c = FControls;
  if (APage == c.tsMain || APage == c.tsProgressTop) {
    // A product name such as "Smith & Sons" is shown as typed, not as an
    // underlined "S".
    (APage == c.tsMain ? c.lbHeader : c.lblHeaderProgress)->SetShowAccelChar(false);
    (APage == c.tsMain ? c.iMainLogo : c.iLogoProgress)->SetPicture(FLogo);
  } else if (APage == c.tsUpdate) {
    c.Image2->SetPicture(FLogo);
    c.lUpdateMainLabel->SetCaption(
        FormatCaption(c.lUpdateMainLabel->Caption(), {GetAppDisplayName(), FCommandLine.VersionText}));
    c.wlOpenReleaseNotes->SetUrl(ReleaseNotesUrl(GetAppSiteUrl(), GetAppCode()));
    c.wlOpenReleaseNotes->OnClick = [this] { wlOpenReleaseNotesClick(); };
    // A link in focus follows on Enter and Space, as a browser's does.
    c.wlOpenReleaseNotes->OnKeyPress = [this](char& AKey) {
      if (AKey != '\r' && AKey != ' ') return;
      AKey = 0;
      wlOpenReleaseNotesClick();
    };
  } else if (APage == c.tsOnlineAdds) {
    c.imgOnlineAdds->OnClick = [this] { imgOnlineAddsClick(); };
  } else if (APage == c.tsProgress || APage == c.tsProgressMarq) {
    CreateCancelButtons(*FForm, c);
    if (APage == c.tsProgress) {
      c.FCancelButton->OnClick = [this] { CancelButtonClick(); };
      c.lbProcess->SetCaption("");
    } else {
      c.FCancelMargButton->OnClick = [this] { CancelMarqButtonClick(); };
      c.lbProgressMarguee->SetCaption("");
    }
  } else if (APage == c.tsUpdateBottom) {
    c.btCancelUpdateBottom->OnClick = [this] { Close(); };
    c.btUpdateUpdateBottom->OnClick = [this] { btUpdateUpdateBottomClick(); };
  }
}

TPictureRef TWizardForm::LogoPicture() {
  TInstallerCobranding* cobranding = GetInstallerCobranding();
  const std::string& logo = cobranding->AboutLogo().Bytes();
  if (cobranding->IsExist() && !logo.empty()) {
    // A logo that does not decode counts as none.
    try {
      return PictureDecoder().DecodePng(logo);
    } catch (const EInvalidGraphic&) {
    }
  }
  try {
    return PictureDecoder().DecodePng(FResources("WELCOME"));
  } catch (const EResNotFound&) {
    return nullptr;
  }
}

bool TWizardForm::CloseQuery() {
  // No keeps the window, and a running download goes on.
  if (FNeedExitConfirmation && !Ui().AskYesNo(FForm.get(), WizardTexts::kExitQuestion)) return false;
  if (FDownloading) FDownload.Stop();
  // Yes while the package is checked or installed: no download is left to
  // delete it, and the sequence that would never resumes.
  if (!FPackageFileName.empty()) FInstall.DeleteFileIfExists(FPackageFileName);
  TerminateOwnProcess(0);
  return true;
}

void TWizardForm::DownloadProgress(std::int32_t ATotalSize, std::int32_t AReaded,
                                   std::optional<int> ARetrySecondsLeft) {
  CompleteForm();
  switch (ProgressViewOf(ATotalSize, AReaded, ARetrySecondsLeft.has_value())) {
    case TProgressView::Gauge:
      ShowBottomPage(FControls.tsProgress);
      FControls.prMain->SetMaxValue(ATotalSize);
      FControls.prMain->SetProgress(GaugePosition(ATotalSize, AReaded));
      break;
    case TProgressView::RetryCountdown:
      ShowBottomPage(FControls.tsProgressMarq);
      FControls.lbProgressMarguee->SetCaption(RetryCountdownText(*ARetrySecondsLeft));
      break;
    case TProgressView::Unchanged:
      break;
  }
  // Reports are the only moments the window gets between two waits of the worker.
  MessageLoop().ProcessMessages();
}

void TWizardForm::btDownloadClick() {
  // A click that came before the window's first paint was over finds the
  // progress pages made here.
  CompleteForm();
  if (!CheckAgreements()) return;
  ShowTopPage(FControls.tsProgressTop);
  FCancelPressed = false;
  DownloadAndInstall(InstallPackageUrl(), true);
}

bool TWizardForm::ConfirmCancel() { return Ui().AskYesNo(FForm.get(), WizardTexts::kCancelQuestion); }

bool TWizardForm::CancelButtonClick() {
  const bool confirmed = ConfirmCancel();
  if (confirmed && FDownloading && FCancelButtonsHanded) FDownload.Cancel();
  switch (GaugeCancelAction(confirmed, UpdateMode())) {
    case TCancelAction::CloseWindow:
      // The exit question follows; its Yes stops the download.
      Close();
      break;
    case TCancelAction::StopSequence:
      FCancelPressed = true;
      if (FDownloading && FCancelButtonsHanded) EndAfterConfirmedCancel();
      break;
    case TCancelAction::None:
      break;
  }
  return confirmed;
}

bool TWizardForm::CancelMarqButtonClick() {
  const bool confirmed = ConfirmCancel();
  if (confirmed && FDownloading && FCancelButtonsHanded) FDownload.Cancel();
  FCancelPressed = confirmed;
  if (confirmed && FDownloading && FCancelButtonsHanded) EndAfterConfirmedCancel();
  return confirmed;
}

void TWizardForm::EndAfterConfirmedCancel() {
  // The sequence would only unwind to the same quiet close, after the
  // download's request has been torn down and the pages switched back; the
  // user has answered, so the window and the process go now. The close stops
  // what is left of the download and deletes the file.
  FNeedExitConfirmation = false;
  Close();
}

void TWizardForm::StartPromoRotation() {
  CompleteForm();
  FAds.Reset();
  FPromoTimer->SetEnabled(false);
  // The first banner shows at once; the first tick slows the timer to the banner interval.
  FPromoTimer->SetInterval(1);
  if (FPromoInfo) FPromoInfo->LastPromoIndex = 0;
  FPromoTimer->SetEnabled(true);
}

void TWizardForm::StopPromoRotation() {
  FPromoTimer->SetEnabled(false);
  ShowTopPage(UpdateMode() ? FControls.tsUpdate : FControls.tsMain);
}

void TWizardForm::PromoTimerTick() {
  FPromoTimer->SetInterval(FPromoInterval);
  ShowNextPromo();
}

void TWizardForm::ShowNextPromo() {
  if (FAds.HasAds()) {
    if (ShowNextAd()) return;
    // One bad ad ends the ads for this run: the built-in banners take over at once.
    FAds.Clear();
  }
  if (!FPromoInfo) {
    FPromoInfo = std::make_unique<TPromoInfo>(FResources);
    FillPromoInfo(*FPromoInfo);
  }
  if (TPromoInfoItem* promo = FPromoInfo->GetNextPromo()) {
    FControls.PromoImage->SetPicture(promo->AssignPromo());
    ShowTopPage(FControls.tsPromo);
  }
}

bool TWizardForm::ShowNextAd() {
  TAdView ad;
  if (!FAds.GetNextAdd(ad)) {
    FAds.Reset();
    // An empty list after all: nothing changes, and the list stays.
    if (!FAds.GetNextAdd(ad)) return true;
  }
  try {
    FControls.imgOnlineAdds->SetPicture(PictureDecoder().DecodePng(ad.PictureData));
    FCurrentAddUrl = ad.Url;
    // Counts the view on the ad server; the answer does not matter.
    if (!ad.ViewDummyImgUrl.empty()) FAds.CountView(ad.ViewDummyImgUrl);
    ShowTopPage(FControls.tsOnlineAdds);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TWizardForm::imgOnlineAddsClick() {
  if (!FCurrentAddUrl.empty()) FAds.OpenAd(FCurrentAddUrl);
}

void TWizardForm::wlOpenReleaseNotesClick() {
  // Through the ads' opener, the program's one way to the browser, which
  // hands on web addresses only.
  FAds.OpenAd(FControls.wlOpenReleaseNotes->Url());
}

void TWizardForm::FillPromoInfo(TPromoInfo& APromoInfo) { APromoInfo.AddItems(10); }
