// Start-up, closing and the window-wide glue: skin, logos, command line, the
// balloon hint and the keys of the input page.

#include "wizard/uBaseMainForm.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include "analytics/uAnalyticsTracker.h"
#include "content/uAddsDownloader.h"
#include "content/uInstallerCobranding.h"
#include "content/uPromoInfo.h"
#include "diagnostics/uLog.h"
#include "diagnostics/uMachineToken.h"
#include "platform/OpenUrl.h"
#include "platform/ProcessExit.h"
#include "platform/TempFiles.h"
#include "profile/uConstants.h"
#include "transfer/MI.Downloader.h"
#include "ui/EventHandler.h"
#include "wizard/uApplication.h"
#include "wizard/uBalloonHint.h"
#include "wizard/uDialogs.h"
#include "wizard/uFormRules.h"
#include "wizard/uWebLink.h"
#include "wizard/uWizardTexts.h"

namespace {

const std::string kMiniInstaller = "Mini Installer";

// The built-in logo, decoded once for the three images. It is a PNG: read as
// one, rather than first asking every image plugin whether it knows the bytes,
// which loads them all before the first window.
const QImage& WelcomePicture() {
  static const QImage picture = [] {
    QImageReader reader(QStringLiteral(":/WELCOME"), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
  }();
  return picture;
}

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

TfmBaseMainForm::TfmBaseMainForm(QStringList AArguments, QWidget* parent)
    : QWidget(parent), FArguments(std::move(AArguments)) {
  setObjectName(QStringLiteral("fmMain"));
  CreateControls();
}

TfmBaseMainForm::~TfmBaseMainForm() {
  removeEventFilter(this);
  timerPromo->stop();
  timerHideHint->stop();
  FDownloader.reset();
  GetAnalyticsTracker()->SendEvent(atClose, kMiniInstaller);
}

void TfmBaseMainForm::FormCreate() {
  FNeedExitConfirmation = true;
  // The tracker reads the product constants once, when it is first used below.
  TConstants::GetInstance()->SetConstInterface(this);
  GetAnalyticsTracker()->SetClientID(GetMachineClientToken());
  CreateCancelButtons();
  // The ten ad fetches are asked for here but start once the window has been
  // painted (eventFilter): their threads, and libcurl loading in them, would
  // compete for the processor with the first window, and nothing needs an ad
  // before a download starts.
  FAdFetchesPending = true;
  LoadSkin();
  ReadCommandLine();
  SetApplicationExceptionHook([](const std::exception& E) { TExceptionHandler::OnException(nullptr, E); });
  lbHeader->setTextFormat(Qt::PlainText);
  // Stands in for the replaced window procedure: see eventFilter.
  installEventFilter(this);
  lbProcess->clear();
  lbProgressMarguee->clear();
  for (QLabel* image : {iMainLogo, iLogoProgress, Image2}) LoadLogo(image);

  lUpdateMainLabel->setText(QString::fromStdString(FormatCaption(
      lUpdateMainLabel->text().toStdString(), {GetAppDisplayName().toStdString(), FCommandLine.VersionText})));
  wlOpenReleaseNotes->SetUrl(
      QString::fromStdString(ReleaseNotesUrl(GetAppSiteUrl().toStdString(), GetAppCode().toStdString())));

  if (FUpdateMode) {
    ShowTopPage(tsUpdate);
    ShowBottomPage(tsUpdateBottom);
  } else {
    ShowBottomPage(tsInput);
    ShowTopPage(tsMain);
  }
  const QString title = QString::fromStdString(WizardTitle(FUpdateMode, GetAppDisplayName().toStdString()));
  // Kept as the application's title, not as Qt's display name: Qt appends a
  // display name to every other window's title ("License Agreement — ..."),
  // and each of those windows must show its own title alone.
  TApplication::SetTitle(title);
  setWindowTitle(title);

  GetAnalyticsTracker()->SendEvent(atOpen, kMiniInstaller);
}

namespace {

// Under a style sheet Qt gives a child without a font rule of its own its
// parent's font, dropping what setFont chose: the sheet carries the fonts the
// controls were designed with.
QString FontRule(const QString& selector, const QFont& font) {
  const QString size = font.pixelSize() > 0 ? QStringLiteral("%1px").arg(font.pixelSize())
                                            : QStringLiteral("%1pt").arg(font.pointSizeF());
  return QStringLiteral("%1 { font-family: \"%2\"; font-size: %3; font-weight: %4; text-decoration: %5; }\n")
      .arg(selector, font.family(), size, font.bold() ? "bold" : "normal", font.underline() ? "underline" : "none");
}

QString DesignFontRules(QWidget* AForm) {
  // The form's font for everything on it; a control's own rule names the form
  // too, so it is the more specific one and wins.
  const QString form = QLatin1Char('#') + AForm->objectName();
  QString rules = FontRule(form + QStringLiteral(", ") + form + QStringLiteral(" QWidget"), AForm->font());
  for (QWidget* control : AForm->findChildren<QWidget*>()) {
    if (!control->testAttribute(Qt::WA_SetFont) || control->objectName().isEmpty()) continue;
    rules += FontRule(form + QStringLiteral(" #") + control->objectName(), control->font());
  }
  return rules;
}

}  // namespace

void TfmBaseMainForm::ReadCommandLine() {
  // Argument 0 is the program; update mode needs the switch and three more.
  std::vector<std::string> arguments;
  for (const QString& argument : FArguments) arguments.push_back(argument.toStdString());
  FCommandLine = ParseCommandLine(arguments);
  FUpdateMode = FCommandLine.UpdateMode;
}

void TfmBaseMainForm::LoadSkin() {
  QFile skin(QStringLiteral(":/MI_SKIN"));
  if (!skin.open(QIODevice::ReadOnly)) return;
  // Application-wide, like a skin manager: message boxes and the agreement
  // viewer take the same look.
  const QString sheet = QString::fromUtf8(skin.readAll()) + DesignFontRules(this);
  if (qApp)
    qApp->setStyleSheet(sheet);
  else
    setStyleSheet(sheet);
}

void TfmBaseMainForm::LoadLogo(QLabel* AImage) {
  QPixmap picture;
  TInstallerCobranding* cobranding = GetInstallerCobranding();
  const std::string& logo = cobranding->AboutLogo().Bytes();
  if (cobranding->IsExist() && !logo.empty()) picture.loadFromData(QByteArray::fromStdString(logo));
  // A logo that does not decode counts as none.
  if (picture.isNull()) picture = QPixmap::fromImage(WelcomePicture());
  AImage->setPixmap(picture);
}

std::string TfmBaseMainForm::GetBaseManagerSiteUrl() { return GetAppSiteUrl().toStdString(); }
std::string TfmBaseMainForm::GetShortManagerName() { return GetAppShortName().toStdString(); }
std::string TfmBaseMainForm::GetDisplayProjectName() { return "Corvane " + GetAppShortName().toStdString(); }
std::string TfmBaseMainForm::GetProductCode() { return GetAppCode().toStdString(); }

bool TfmBaseMainForm::OpenAddress(const QString& AAddress) { return OpenWebAddress(AAddress.toStdString()); }

void TfmBaseMainForm::closeEvent(QCloseEvent* event) {
  if (FNeedExitConfirmation && !AskYesNo(this, WizardTexts::kExitQuestion)) {
    // The window stays, and a running download goes on.
    event->ignore();
    return;
  }
  if (FDownloader) FDownloader->StopDownload();
  // Yes while the package is checked or installed: no downloader is left to
  // delete it, and the sequence that would never resumes.
  if (!FPackageFileName.isEmpty()) DeleteFileIfExists(FPackageFileName.toStdString());
  TerminateOwnProcess(0);
  event->accept();
}

void TfmBaseMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FShownOnce) return;
  FShownOnce = true;
  // Centred once; later page switches keep the top edge where it is.
  if (QScreen* display = screen()) move(display->availableGeometry().center() - rect().center());
}

bool TfmBaseMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == this) {
    if (type == QEvent::Paint && FAdFetchesPending) {
      FAdFetchesPending = false;
      // Queued, so the fetches start after this first paint has finished.
      QMetaObject::invokeMethod(
          this, [this] { AddsDownloader()->DownloadAndCacheAds(GetAdsZoneUrl().toStdString(), 10); },
          Qt::QueuedConnection);
    }
    // A hint must not stay behind when the window moves, is minimised or
    // loses the focus to another window.
    if (type == QEvent::Move || type == QEvent::WindowDeactivate || type == QEvent::FocusOut ||
        type == QEvent::WindowStateChange || (type == QEvent::ActivationChange && !isActiveWindow()))
      HideBalloonHint();
    return false;
  }
  if ((watched == chkAgreeWithLicense || watched == chkAgreeWithLevelAgreement) && type == QEvent::KeyPress)
    return CommonKeyPress(static_cast<QCheckBox*>(watched), static_cast<QKeyEvent*>(event));
  if (watched == btDownload && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
    return btDownloadKeyPress(static_cast<QKeyEvent*>(event));
  if (watched == tsInput && type == QEvent::MouseButtonPress) {
    HideBalloonHint();
    return false;
  }
  if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == lblLicenseAgreement) {
      lblLicenseAgreementClick();
      return true;
    }
    if (watched == lblServiceLevelAgreement) {
      lblServiceLevelAgreementClick();
      return true;
    }
    if (watched == imgOnlineAdds) {
      imgOnlineAddsClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TfmBaseMainForm::CommonKeyPress(QCheckBox* Sender, QKeyEvent* AKey) {
  if (!IsEnter(AKey)) {
    HideBalloonHint();
    return false;
  }
  if (EnterOnAgreement(chkAgreeWithLicense->isChecked(), chkAgreeWithLevelAgreement->isChecked()) ==
      TEnterOnAgreement::StartDownload) {
    btDownloadClick();
  } else {
    QCoreApplication::postEvent(Sender, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
  }
  return true;
}

bool TfmBaseMainForm::btDownloadKeyPress(QKeyEvent* AKey) {
  if (!IsEnter(AKey)) return false;
  // Enter on the focused button acts as the blank key does.
  QKeyEvent blank(AKey->type(), Qt::Key_Space, AKey->modifiers(), QStringLiteral(" "), AKey->isAutoRepeat());
  QCoreApplication::sendEvent(btDownload, &blank);
  return true;
}

void TfmBaseMainForm::ShowBalloonHint(QWidget* AControl, const QString& AText) {
  HideBalloonHint();
  FHint->ShowAt(AControl, AText);
  timerHideHint->stop();
  timerHideHint->start();
}

void TfmBaseMainForm::HideBalloonHint() {
  if (FHint) FHint->HideHint();
}

void TfmBaseMainForm::timerHideHintTimer() {
  HideBalloonHint();
  timerHideHint->stop();
}
