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
#include "transfer/TCancelButton.h"
#include "transfer/uWinInetRequest.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uDialogs.h"

namespace {

// Space kept below the lowest control of a page.
constexpr int kPageBottomMargin = 18;

int BottomEdge(const QWidget* control) { return control->y() + control->height(); }

}  // namespace

void TfmBaseMainForm::ShowTopPage(QWidget* APage) {
  pcTop->setCurrentWidget(APage);
  AdjustPageHeights();
}

void TfmBaseMainForm::ShowBottomPage(QWidget* APage) {
  if (pcBottom->currentWidget() == APage) return;
  pcBottom->hide();
  struct ShowAgain {
    QWidget* pageControl;
    ~ShowAgain() { pageControl->show(); }
  } showAgain{pcBottom};
  pcBottom->setCurrentWidget(APage);
  AdjustPageHeights();
}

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

int TfmBaseMainForm::GetTopPageHeight(QWidget* APage) {
  if (APage == tsMain || APage == tsProgressTop) return 145;
  if (APage == tsPromo || APage == tsOnlineAdds) return 185;
  if (APage == tsUpdate) return BottomEdge(Image2) + kPageBottomMargin;
  return 0;
}

int TfmBaseMainForm::GetBottomPageHeight(QWidget* APage) {
  if (APage == tsInput) return BottomEdge(btDownload) + kPageBottomMargin;
  if (APage == tsProgress) return BottomEdge(FCancelButton) + kPageBottomMargin;
  if (APage == tsProgressMarq)
    return BottomEdge(FCancelMargButton->isHidden() ? static_cast<QWidget*>(prMainMarquee) : FCancelMargButton) +
           kPageBottomMargin;
  if (APage == tsUpdateBottom) return BottomEdge(btCancelUpdateBottom) + kPageBottomMargin;
  return pcBottom->height();
}

void TfmBaseMainForm::DownloadProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
  if (TotalSize > 0 && Readed > 0) {
    ShowBottomPage(tsProgress);
    prMain->setMaximum(TotalSize);
    prMain->setValue(qMin(Readed, TotalSize));
  } else if (auto* downloader = dynamic_cast<TDownloader*>(Sender)) {
    ShowBottomPage(tsProgressMarq);
    lbProgressMarguee->setText(QStringLiteral("Unable to connect. Retrying for %1 seconds...")
                                   .arg(downloader->GetRetryTimeout() - downloader->GetRetryIndex()));
  }
  // Reports are the only moments the window gets between two waits of the worker.
  QCoreApplication::processEvents();
}

bool TfmBaseMainForm::ConfirmCancel() {
  return AskYesNo(this, QStringLiteral("Are you sure you want to cancel progress and exit setup?"));
}

void TfmBaseMainForm::CancelButtonClick(TCancelButton* Sender) {
  const bool confirmed = ConfirmCancel();
  Sender->SetCancelConfirmed(confirmed);
  if (!confirmed) return;
  // In update mode the downloader does not watch this button: closing asks
  // the exit question, whose Yes stops the download.
  if (FUpdateMode)
    close();
  else
    FCancelPressed = true;
}

void TfmBaseMainForm::CancelMarqButtonClick(TCancelButton* Sender) {
  const bool confirmed = ConfirmCancel();
  Sender->SetCancelConfirmed(confirmed);
  FCancelPressed = confirmed;
}

void TfmBaseMainForm::StartPromoRotation() {
  AddsDownloader()->Reset();
  timerPromo->stop();
  // The first banner shows at once; the timer then slows to the banner interval.
  timerPromo->setInterval(1);
  if (FPromoInfo) FPromoInfo->LastPromoIndex = 0;
  timerPromo->start();
}

void TfmBaseMainForm::StopPromoRotation() {
  timerPromo->stop();
  ShowTopPage(FUpdateMode ? tsUpdate : tsMain);
}

void TfmBaseMainForm::timerPromoTimer() {
  timerPromo->setInterval(FPromoInterval);
  ShowNextPromo();
}

void TfmBaseMainForm::ShowNextPromo() {
  TAddsDownloader* adds = AddsDownloader();
  if (!adds->Adds().empty()) {
    TAdd* add = nullptr;
    if (!adds->GetNextAdd(add)) {
      adds->Reset();
      if (!adds->GetNextAdd(add)) return;
    }
    bool shown = false;
    try {
      QImage picture;
      if (!picture.loadFromData(add->PictureData().data(), "PNG"))
        throw EInvalidGraphic("The ad picture is not a PNG picture");
      imgOnlineAdds->setPixmap(QPixmap::fromImage(picture));
      FCurrentAddUrl = add->Url();
      // Counts the view on the ad server; the answer does not matter.
      if (!add->ViewDummyImgUrl().isEmpty()) GetUrlText(add->ViewDummyImgUrl().toStdString());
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
  if (TPromoInfoItem* promo = FPromoInfo->GetNextPromo()) {
    PromoImage->setPixmap(QPixmap::fromImage(promo->AssignPromo()));
    ShowTopPage(tsPromo);
  }
}

void TfmBaseMainForm::FillPromoInfo(TPromoInfo* APromoInfo) { APromoInfo->AddItems(10); }

void TfmBaseMainForm::imgOnlineAddsClick() {
  if (!FCurrentAddUrl.isEmpty()) OpenAddress(FCurrentAddUrl);
}
