// Page switching and window height, the progress display, the cancel buttons
// and the banner rotation on the top page.

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "content/uAddsDownloader.h"
#include "content/uPromoInfo.h"
#include "platform/Exception.h"
#include "transfer/MI.Downloader.h"
#include "transfer/uWinInetRequest.h"
#include "ui/qt/QtPicture.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uDialogs.h"
#include "wizard/uFormRules.h"
#include "wizard/uPageHeights.h"
#include "wizard/uWizardTexts.h"

namespace {

// Switches the pages of both stacks and fits the window to them, shows download progress, handles
// the cancel buttons and rotates the banners. Page switches lead to AdjustPageHeights, which gets
// the heights from rules fed with the controls' current bounds. Downloader reports enter through
// DownloadProgress, which picks the gauge or the marquee page. Timer ticks enter through
// ShowNextPromo, which prefers downloaded ads and falls back on built-in banners. The cancel
// handlers share FDownloader and FCancelPressed with DownloadAndInstall, which checks the flag
// once StartDownload returns.
TBounds BoundsOf(const QWidget* control) {
  const QRect at = control->geometry();
  return TBounds{at.x(), at.y(), at.width(), at.height()};
}

}  // namespace

void TfmBaseMainForm::ShowTopPage(QWidget* APage) {
  pcTop->setCurrentWidget(APage);
  AdjustPageHeights();
}

void TfmBaseMainForm::ShowBottomPage(QWidget* APage) {
  // DownloadProgress comes here with every report that changes the view, so an unchanged page must
  // cost nothing and not flicker. The heights are not recalculated in this case either.
  if (pcBottom->currentWidget() == APage) return;
  pcBottom->hide();
  // Shows the stack again on every way out, after the new page and heights are set, so the
  // intermediate states stay unseen.
  struct ShowAgain {
    QWidget* pageControl;
    ~ShowAgain() { pageControl->show(); }
  } showAgain{pcBottom};
  pcBottom->setCurrentWidget(APage);
  AdjustPageHeights();
}

// A stack without a current page keeps its present height. The bottom stack starts where the top
// one ends: heights of 120 and 90 give a window 210 high.
void TfmBaseMainForm::AdjustPageHeights() {
  int topHeight = pcTop->height();
  int bottomHeight = pcBottom->height();
  if (QWidget* page = pcTop->currentWidget()) topHeight = GetTopPageHeight(page);
  if (QWidget* page = pcBottom->currentWidget()) bottomHeight = GetBottomPageHeight(page);
  pcTop->setGeometry(0, 0, width(), topHeight);
  pcBottom->setGeometry(0, topHeight, width(), bottomHeight);
  // Resizing keeps the window's top-left corner: it is not centred again.
  setFixedSize(width(), topHeight + bottomHeight);
}

TPageControlsBounds TfmBaseMainForm::PageControlsBounds() const {
  TPageControlsBounds bounds;
  bounds.Image2 = BoundsOf(Image2);
  bounds.DownloadButton = BoundsOf(btDownload);
  bounds.CancelButton = BoundsOf(FCancelButton);
  bounds.Marquee = BoundsOf(prMainMarquee);
  bounds.MarqueeCancelButton = BoundsOf(FCancelMargButton);
  // isHidden tells whether the button itself was hidden. isVisible would also be false whenever
  // another page is current, and the height would come out wrong.
  bounds.MarqueeCancelVisible = !FCancelMargButton->isHidden();
  bounds.UpdateCancelButton = BoundsOf(btCancelUpdateBottom);
  return bounds;
}

int TfmBaseMainForm::GetTopPageHeight(QWidget* APage) {
  // A widget that is none of the known pages stays None, and the height rule decides what that
  // means.
  TTopPage page = TTopPage::None;
  if (APage == tsMain) page = TTopPage::tsMain;
  if (APage == tsProgressTop) page = TTopPage::tsProgressTop;
  if (APage == tsPromo) page = TTopPage::tsPromo;
  if (APage == tsUpdate) page = TTopPage::tsUpdate;
  if (APage == tsOnlineAdds) page = TTopPage::tsOnlineAdds;
  return TopPageHeight(page, PageControlsBounds());
}

int TfmBaseMainForm::GetBottomPageHeight(QWidget* APage) {
  TBottomPage page = TBottomPage::None;
  if (APage == tsInput) page = TBottomPage::tsInput;
  if (APage == tsProgress) page = TBottomPage::tsProgress;
  if (APage == tsProgressMarq) page = TBottomPage::tsProgressMarq;
  if (APage == tsUpdateBottom) page = TBottomPage::tsUpdateBottom;
  return BottomPageHeight(page, PageControlsBounds(), pcBottom->height());
}

void TfmBaseMainForm::DownloadProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
  // Null when the sender is not a TDownloader; ProgressViewOf is told so, and the countdown branch
  // relies on it, since it uses the pointer unchecked.
  auto* downloader = dynamic_cast<TDownloader*>(Sender);
  switch (ProgressViewOf(TotalSize, Readed, downloader != nullptr)) {
    case TProgressView::Gauge:
      ShowBottomPage(tsProgress);
      // The maximum goes first, because QProgressBar ignores a value outside its range.
      prMain->setMaximum(TotalSize);
      prMain->setValue(GaugePosition(TotalSize, Readed));
      break;
    case TProgressView::RetryCountdown:
      ShowBottomPage(tsProgressMarq);
      // Shows what is left of the wait: a timeout of 30 at index 4 gives 26.
      lbProgressMarguee->setText(
          QString::fromStdString(RetryCountdownText(downloader->GetRetryTimeout() - downloader->GetRetryIndex())));
      break;
    case TProgressView::Unchanged:
      break;
  }
  // Reports are the only moments the window gets between two waits of the worker.
  QCoreApplication::processEvents();
}

bool TfmBaseMainForm::ConfirmCancel() { return AskYesNo(this, WizardTexts::kCancelQuestion); }

void TfmBaseMainForm::CancelButtonClick() {
  const bool confirmed = ConfirmCancel();
  // The downloader is cancelled here only if DownloadAndInstall handed the buttons over, as it
  // does for btDownloadClick but not for an update.
  if (confirmed && FCancelButtonsHanded && FDownloader) FDownloader->Cancel();
  switch (GaugeCancelAction(confirmed, FUpdateMode)) {
    case TCancelAction::CloseWindow:
      // The exit question follows; its Yes stops the download.
      close();
      break;
    case TCancelAction::StopSequence:
      // DownloadAndInstall sees this flag after the download and leaves through ReturnToStart with
      // an empty message, which closes without asking again.
      FCancelPressed = true;
      break;
    case TCancelAction::None:
      break;
  }
}

void TfmBaseMainForm::CancelMarqButtonClick() {
  const bool confirmed = ConfirmCancel();
  if (confirmed && FCancelButtonsHanded && FDownloader) FDownloader->Cancel();
  // Unlike the gauge's button, a No here also clears the flag.
  FCancelPressed = confirmed;
}

void TfmBaseMainForm::StartPromoRotation() {
  AddsDownloader()->Reset();
  timerPromo->stop();
  // The first banner shows at once; the timer then slows to the banner interval.
  timerPromo->setInterval(1);
  // The built-in banners are created on first need, so there may be nothing to rewind yet.
  if (FPromoInfo) FPromoInfo->LastPromoIndex = 0;
  timerPromo->start();
}

void TfmBaseMainForm::StopPromoRotation() {
  // Stopped before the page switch, so that no later tick puts a banner back over the start page.
  timerPromo->stop();
  ShowTopPage(FUpdateMode ? tsUpdate : tsMain);
}

void TfmBaseMainForm::timerPromoTimer() {
  // Changing the interval of a running timer restarts it, so the next banner comes a full
  // FPromoInterval from now.
  timerPromo->setInterval(FPromoInterval);
  ShowNextPromo();
}

void TfmBaseMainForm::ShowNextPromo() {
  TAddsDownloader* adds = AddsDownloader();
  if (!adds->Adds().empty()) {
    TAdd* add = nullptr;
    // False means the round is over: the list is rewound and tried once more, and if that fails
    // too, the current page stays.
    if (!adds->GetNextAdd(add)) {
      adds->Reset();
      if (!adds->GetNextAdd(add)) return;
    }
    bool shown = false;
    // Any standard exception up to the page switch leaves shown false and so drops the ads.
    try {
      QImage picture;
      if (!picture.loadFromData(QByteArray::fromStdString(add->PictureData()), "PNG"))
        throw EInvalidGraphic("The ad picture is not a PNG picture");
      imgOnlineAdds->setPixmap(QPixmap::fromImage(picture));
      FCurrentAddUrl = QString::fromStdString(add->Url());
      // Counts the view on the ad server; the answer does not matter.
      if (!add->ViewDummyImgUrl().empty()) GetUrlText(add->ViewDummyImgUrl());
      ShowTopPage(tsOnlineAdds);
      shown = true;
    } catch (const std::exception&) {
    }
    if (!shown) {
      // One bad ad ends the ads for this run: the built-in banners take over at once.
      adds->Adds().clear();
      ShowNextPromo();
    }
    return;
  }
  if (!FPromoInfo) {
    FPromoInfo = std::make_unique<TPromoInfo>();
    FillPromoInfo(FPromoInfo.get());
  }
  // Without a banner the top page stays as it is.
  if (TPromoInfoItem* promo = FPromoInfo->GetNextPromo()) {
    PromoImage->setPixmap(QPixmap::fromImage(dynamic_cast<const TQtPicture&>(*promo->AssignPromo()).Image()));
    ShowTopPage(tsPromo);
  }
}

void TfmBaseMainForm::FillPromoInfo(TPromoInfo* APromoInfo) { APromoInfo->AddItems(10); }

void TfmBaseMainForm::imgOnlineAddsClick() {
  // The address is empty until an ad has been shown, and a click then does nothing.
  if (!FCurrentAddUrl.isEmpty()) OpenAddress(FCurrentAddUrl);
}
