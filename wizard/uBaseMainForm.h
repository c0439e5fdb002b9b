// The abstract wizard form: two page controls with every page of the wizard,
// the progress display and its cancel buttons, the banner rotation and the
// download-and-install sequence. A product form answers the product hooks.
// Create it through Create<TForm>(...), which runs FormCreate once the hooks
// can be called. UI thread only. The sequence (btDownloadClick,
// btUpdateUpdateBottomClick) returns only when it has ended and handles events
// meanwhile; its orderly ends terminate the own process (ProcessExit.h).
#pragma once

#include <QStringList>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "profile/IConstInterface.h"
#include "transfer/uPackageSignature.h"
#include "wizard/uCommandLine.h"
#include "wizard/uPageHeights.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class TBalloonHint;
class TDownloader;
class TObject;
class TPromoInfo;
class TWebLink;

class TfmBaseMainForm : public QWidget, public IConstInterface {
  Q_OBJECT
 public:
  // AArguments as QCoreApplication::arguments() gives them: element 0 is the program.
  explicit TfmBaseMainForm(QStringList AArguments, QWidget* parent = nullptr);
  // Sends the closing analytics event (none of the wizard's own ends get here).
  ~TfmBaseMainForm() override;

  template <class TForm, class... TArgs>
  static std::unique_ptr<TForm> Create(TArgs&&... args) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    form->FormCreate();
    return form;
  }

  // Page heights and the first banner list; the product form may refine them.
  virtual int GetTopPageHeight(QWidget* APage);
  virtual int GetBottomPageHeight(QWidget* APage);
  virtual void FillPromoInfo(TPromoInfo* APromoInfo);

  // Product hooks.
  virtual QString GetAppShortName() = 0;
  virtual QString GetAppCode() = 0;
  virtual QString GetAppDisplayName() = 0;
  virtual QString GetAppExeName() = 0;
  virtual QString GetAppId() = 0;
  virtual QString GetAppSiteUrl() = 0;
  virtual QString GetAdsZoneUrl() = 0;
  std::string GetGoogleAnalyticsTrackID() override = 0;
  // The package that install mode downloads.
  virtual QString InstallPackageUrl() = 0;

  // IConstInterface, answered from the hooks.
  std::string GetBaseManagerSiteUrl() override;
  std::string GetShortManagerName() override;
  std::string GetDisplayProjectName() override;
  std::string GetProductCode() override;

  // Pages.
  void ShowTopPage(QWidget* APage);
  void ShowBottomPage(QWidget* APage);
  void AdjustPageHeights();

  // Progress and cancel.
  void DownloadProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed);
  void CancelButtonClick();
  void CancelMarqButtonClick();
  bool ConfirmCancel();

  // Banner rotation.
  void StartPromoRotation();
  void StopPromoRotation();
  void ShowNextPromo();
  void timerPromoTimer();
  void imgOnlineAddsClick();

  // Balloon hint.
  void ShowBalloonHint(QWidget* AControl, const QString& AText);
  void HideBalloonHint();
  void timerHideHintTimer();

  // The sequence and the buttons that start it.
  void btDownloadClick();
  void btUpdateUpdateBottomClick();
  void btCancelUpdateBottomClick();
  void chkAgreeWithLicenseClick();
  void lblLicenseAgreementClick();
  void lblServiceLevelAgreementClick();
  bool CheckAgreements();
  void DownloadAndInstall(const QString& APackageUrl, bool AHandCancelButtons);
  void ReturnToStart(const QString& AMessage);
  // True when AErrorStr is empty afterwards. The package is executed from
  // AExecFd, the descriptor its signature was checked through.
  bool RunInstaller(const QString& AFileName, int AExecFd, QString& AErrorStr);
  void LaunchInstalledApp();
  // Raises EOSError when the program cannot be started or its end not observed.
  // With AExecFd >= 0 the program runs from that open descriptor.
  static void RunHiddenAndWait(const QString& ACommandLine, int AExecFd = -1);
  // Starts without waiting; a failure to start is not reported.
  static void RunProgram(const QString& ACommandLine);

  bool UpdateMode() const { return FUpdateMode; }
  bool NeedExitConfirmation() const { return FNeedExitConfirmation; }
  QString CurrentAddUrl() const { return FCurrentAddUrl; }
  TBalloonHint* BalloonHint() const { return FHint; }

  // Designed intervals, shortened by tests: the retry window in seconds, its
  // tick and the progress throttle in milliseconds, the banner interval.
  void SetRetryTimeout(int ASeconds) { FRetryTimeout = ASeconds; }
  void SetRetryTickInterval(int AMilliseconds) { FRetryTickInterval = AMilliseconds; }
  void SetProgressInterval(int AMilliseconds) { FProgressInterval = AMilliseconds; }
  void SetPromoInterval(int AMilliseconds) { FPromoInterval = AMilliseconds; }
  int RetryTimeout() const { return FRetryTimeout; }
  int RetryTickInterval() const { return FRetryTickInterval; }
  int ProgressInterval() const { return FProgressInterval; }
  int PromoInterval() const { return FPromoInterval; }

  // How long a successful run lets queued analytics hits leave, its window
  // already hidden, before the process ends: long enough for a loopback or a
  // near collector, short enough that nobody waits on analytics.
  static constexpr std::chrono::milliseconds kAnalyticsGrace{1500};

 protected:
  void FormCreate();

  // A new, empty, owner-only file in the temporary folder for the package.
  // Raises EOSError with the system's text when none can be made.
  virtual QString GetTempPackageFileName();
  // Checks the publisher's signature of the downloaded package on a worker
  // while events are handled; false stops the sequence with AErrorStr (not
  // empty) as the warning. On success APackage holds the checked descriptor.
  bool CheckDownloadedPackage(const QString& AFileName, const QString& APackageUrl, TVerifiedPackage& APackage,
                              QString& AErrorStr);
  // The publisher keys a package must be signed with (the build's pinned keys).
  virtual std::vector<TPublisherKey> GetPublisherKeys();
  // Opens an address in the browser (web addresses only).
  virtual bool OpenAddress(const QString& AAddress);

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  // The controls the page heights are measured from, as they stand.
  TPageControlsBounds PageControlsBounds() const;
  // Starts AWorker and handles events until it has ended.
  void WaitHandlingEvents(QThread& AWorker);
  void CreateTopPages();
  void CreateBottomPages();
  void CreateCancelButtons();
  void LoadSkin();
  void LoadLogo(QLabel* AImage);
  void ReadCommandLine();
  bool CommonKeyPress(QCheckBox* Sender, QKeyEvent* AKey);
  bool btDownloadKeyPress(QKeyEvent* AKey);

 public:
  // Controls, named as their object names.
  QStackedWidget* pcTop = nullptr;
  QWidget* tsMain = nullptr;
  QLabel* iMainLogo = nullptr;
  QLabel* lbHeader = nullptr;
  QWidget* tsProgressTop = nullptr;
  QLabel* iLogoProgress = nullptr;
  QLabel* lblHeaderProgress = nullptr;
  QLabel* lblTextProgress = nullptr;
  QWidget* tsPromo = nullptr;
  QLabel* PromoImage = nullptr;
  QWidget* tsUpdate = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* lUpdateMainLabel = nullptr;
  TWebLink* wlOpenReleaseNotes = nullptr;
  QWidget* tsOnlineAdds = nullptr;
  QLabel* imgOnlineAdds = nullptr;

  QStackedWidget* pcBottom = nullptr;
  QWidget* tsInput = nullptr;
  QCheckBox* chkAgreeWithLicense = nullptr;
  QLabel* lblLicenseAgreement = nullptr;
  QCheckBox* chkAgreeWithLevelAgreement = nullptr;
  QLabel* lblServiceLevelAgreement = nullptr;
  QPushButton* btDownload = nullptr;
  QWidget* tsProgress = nullptr;
  QLabel* lbProcess = nullptr;
  QProgressBar* prMain = nullptr;
  QWidget* tsProgressMarq = nullptr;
  QLabel* lbProgressMarguee = nullptr;
  QProgressBar* prMainMarquee = nullptr;
  QWidget* tsUpdateBottom = nullptr;
  QPushButton* btUpdateUpdateBottom = nullptr;
  QPushButton* btCancelUpdateBottom = nullptr;

  QTimer* timerPromo = nullptr;
  QTimer* timerHideHint = nullptr;

 private:
  QPushButton* FCancelButton = nullptr;
  QPushButton* FCancelMargButton = nullptr;
  bool FCancelPressed = false;
  // Whether a confirmed cancel stops the running download itself.
  bool FCancelButtonsHanded = false;
  bool FUpdateMode = false;
  QString FCurrentAddUrl;
  bool FNeedExitConfirmation = true;
  std::unique_ptr<TDownloader> FDownloader;
  // The running sequence's package file, so that a close from inside one of
  // its waits deletes it too; empty outside the sequence.
  QString FPackageFileName;

  QStringList FArguments;
  TCommandLine FCommandLine;
  std::unique_ptr<TPromoInfo> FPromoInfo;
  TBalloonHint* FHint = nullptr;
  bool FShownOnce = false;
  // Form creation asked for the ad fetches; they start after the first paint.
  bool FAdFetchesPending = false;
  int FRetryTimeout = 30;
  int FRetryTickInterval = 1000;
  int FProgressInterval = 1000;
  int FPromoInterval = 10000;
};
