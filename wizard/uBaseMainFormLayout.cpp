// The form's controls at their designed places (pixels at 96 dots per inch).

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <cmath>

#include "transfer/TCancelButton.h"
#include "wizard/uBalloonHint.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uWebLink.h"

namespace {

constexpr int kClientWidth = 534;
// The client height until the first page switch sizes the window.
constexpr int kDesignTopHeight = 304;
constexpr int kDesignBottomHeight = 207;

// A negative height is the character height, a positive one the cell height;
// Tahoma's cell is about 1.21 em.
QFont TahomaOfHeight(int height, bool bold = false) {
  QFont font(QStringLiteral("Tahoma"));
  const int pixels = height < 0 ? -height : static_cast<int>(std::lround(height / 1.207));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

template <class TControl>
TControl* Make(QWidget* parent, const char* name, const char* skinSection = nullptr) {
  auto* control = new TControl(parent);
  control->setObjectName(QString::fromLatin1(name));
  if (skinSection) control->setProperty("skinSection", QString::fromLatin1(skinSection));
  return control;
}

QWidget* MakePage(QStackedWidget* pageControl, const char* name) {
  auto* page = Make<QWidget>(pageControl, name);
  pageControl->addWidget(page);
  return page;
}

QLabel* MakeLabel(QWidget* page, const char* name, int left, int top, const QString& text) {
  auto* label = Make<QLabel>(page, name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLabel* MakeImage(QWidget* page, const char* name, const QRect& bounds) {
  auto* image = Make<QLabel>(page, name);
  image->setGeometry(bounds);
  image->setAlignment(Qt::AlignCenter);
  image->setAttribute(Qt::WA_TranslucentBackground);
  return image;
}

QPushButton* MakeButton(QWidget* page, const char* name, const QRect& bounds, const QString& caption) {
  auto* button = Make<QPushButton>(page, name, "BUTTON");
  button->setGeometry(bounds);
  button->setText(caption);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* page, const char* name, const QRect& bounds) {
  auto* box = Make<QCheckBox>(page, name, "CHECKBOX");
  box->setGeometry(bounds);
  box->setChecked(false);
  return box;
}

const QString kHeader = QStringLiteral("Tillwright Setup Wizard");

}  // namespace

void TfmBaseMainForm::CreateControls() {
  setFont(TahomaOfHeight(-11));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // Stacked pages have no tabs: pages change only from code.
  pcTop = Make<QStackedWidget>(this, "pcTop", "MENUITEM");
  pcTop->setGeometry(0, 0, kClientWidth, kDesignTopHeight);
  pcBottom = Make<QStackedWidget>(this, "pcBottom", "MENUITEM");
  pcBottom->setGeometry(0, kDesignTopHeight, kClientWidth, kDesignBottomHeight);
  setFixedSize(kClientWidth, kDesignTopHeight + kDesignBottomHeight);

  CreateTopPages();
  CreateBottomPages();

  timerPromo = Make<QTimer>(this, "timerPromo");
  connect(timerPromo, &QTimer::timeout, this, &TfmBaseMainForm::timerPromoTimer);
  timerHideHint = Make<QTimer>(this, "timerHideHint");
  timerHideHint->setInterval(5000);
  connect(timerHideHint, &QTimer::timeout, this, &TfmBaseMainForm::timerHideHintTimer);

  FHint = new TBalloonHint(this);
}

void TfmBaseMainForm::CreateTopPages() {
  tsMain = MakePage(pcTop, "tsMain");
  iMainLogo = MakeImage(tsMain, "iMainLogo", QRect(50, 15, 106, 106));
  lbHeader = MakeLabel(tsMain, "lbHeader", 172, 15, kHeader);
  lbHeader->setFont(TahomaOfHeight(23, true));
  lbHeader->resize(273, 23);

  tsProgressTop = MakePage(pcTop, "tsProgressTop");
  iLogoProgress = MakeImage(tsProgressTop, "iLogoProgress", QRect(50, 15, 106, 106));
  lblHeaderProgress = MakeLabel(tsProgressTop, "lblHeaderProgress", 172, 15, kHeader);
  lblHeaderProgress->setFont(TahomaOfHeight(23, true));
  lblHeaderProgress->resize(273, 23);
  lblTextProgress = MakeLabel(tsProgressTop, "lblTextProgress", 171, 53, QStringLiteral("Please wait"));
  lblTextProgress->setFont(TahomaOfHeight(14));
  lblTextProgress->adjustSize();

  tsPromo = MakePage(pcTop, "tsPromo");
  // Aligned to the page top with margins 1 left and 15 right.
  PromoImage = MakeImage(tsPromo, "PromoImage", QRect(1, 0, kClientWidth - 1 - 15, 175));
  PromoImage->setAttribute(Qt::WA_TranslucentBackground, false);

  tsUpdate = MakePage(pcTop, "tsUpdate");
  Image2 = MakeImage(tsUpdate, "Image2", QRect(3, 10, 110, 110));
  Image2->setAttribute(Qt::WA_TranslucentBackground, false);
  lUpdateMainLabel =
      MakeLabel(tsUpdate, "lUpdateMainLabel", 119, 19, QStringLiteral("%s %s is available for download"));
  lUpdateMainLabel->setFont(TahomaOfHeight(18, true));
  lUpdateMainLabel->setWordWrap(true);
  lUpdateMainLabel->setGeometry(119, 19, 389, 36);
  wlOpenReleaseNotes = Make<TWebLink>(tsUpdate, "wlOpenReleaseNotes");
  wlOpenReleaseNotes->setText(QStringLiteral("Click here to see what's new"));
  QFont linkFont = TahomaOfHeight(-13);
  linkFont.setUnderline(true);
  wlOpenReleaseNotes->setFont(linkFont);
  wlOpenReleaseNotes->setGeometry(119, 74, 389, 23);
  connect(wlOpenReleaseNotes, &TWebLink::clicked, this, [this] { OpenAddress(wlOpenReleaseNotes->Url()); });

  tsOnlineAdds = MakePage(pcTop, "tsOnlineAdds");
  // Aligned to the page top with margins 5 left and 21 right; the ad is stretched.
  imgOnlineAdds = MakeImage(tsOnlineAdds, "imgOnlineAdds", QRect(5, 0, kClientWidth - 5 - 21, 175));
  imgOnlineAdds->setAttribute(Qt::WA_TranslucentBackground, false);
  imgOnlineAdds->setScaledContents(true);
  imgOnlineAdds->setCursor(Qt::PointingHandCursor);
  imgOnlineAdds->installEventFilter(this);
}

void TfmBaseMainForm::CreateBottomPages() {
  tsInput = MakePage(pcBottom, "tsInput");
  tsInput->installEventFilter(this);
  chkAgreeWithLicense = MakeCheckBox(tsInput, "chkAgreeWithLicense", QRect(50, 94, 20, 20));
  lblLicenseAgreement = MakeLabel(tsInput, "lblLicenseAgreement", 72, 96,
                                  QStringLiteral("Yes, I agree with the terms and condition of License Agreement"));
  chkAgreeWithLevelAgreement = MakeCheckBox(tsInput, "chkAgreeWithLevelAgreement", QRect(50, 114, 20, 20));
  lblServiceLevelAgreement =
      MakeLabel(tsInput, "lblServiceLevelAgreement", 72, 117,
                QStringLiteral("Yes, I agree with the terms and condition of Service Level Agreement"));
  btDownload = MakeButton(tsInput, "btDownload", QRect(157, 161, 226, 28), QStringLiteral("Proceed to Installation"));
  for (QLabel* link : {lblLicenseAgreement, lblServiceLevelAgreement}) {
    // The captions open the agreements; they do not toggle their boxes.
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  for (QCheckBox* box : {chkAgreeWithLicense, chkAgreeWithLevelAgreement}) {
    box->installEventFilter(this);
    connect(box, &QCheckBox::clicked, this, &TfmBaseMainForm::chkAgreeWithLicenseClick);
  }
  btDownload->installEventFilter(this);
  connect(btDownload, &QPushButton::clicked, this, &TfmBaseMainForm::btDownloadClick);
  QWidget::setTabOrder(chkAgreeWithLicense, chkAgreeWithLevelAgreement);
  QWidget::setTabOrder(chkAgreeWithLevelAgreement, btDownload);

  tsProgress = MakePage(pcBottom, "tsProgress");
  lbProcess = MakeLabel(tsProgress, "lbProcess", 7, 2, QString());
  lbProcess->resize(510, 17);
  prMain = Make<QProgressBar>(tsProgress, "prMain", "GAUGE");
  prMain->setGeometry(7, 21, 510, 30);
  prMain->setRange(0, 100);
  prMain->setValue(0);
  prMain->setFormat(QStringLiteral("%p%"));
  prMain->setAlignment(Qt::AlignCenter);
  prMain->setTextVisible(true);
  QPalette gaugePalette = prMain->palette();
  gaugePalette.setColor(QPalette::Text, Qt::black);
  gaugePalette.setColor(QPalette::HighlightedText, Qt::black);
  prMain->setPalette(gaugePalette);

  tsProgressMarq = MakePage(pcBottom, "tsProgressMarq");
  lbProgressMarguee = MakeLabel(tsProgressMarq, "lbProgressMarguee", 7, 2, QString());
  lbProgressMarguee->resize(508, 17);
  prMainMarquee = Make<QProgressBar>(tsProgressMarq, "prMainMarquee", "GAUGE");
  prMainMarquee->setGeometry(7, 21, 508, 30);
  // An empty range makes the bar a moving marquee.
  prMainMarquee->setRange(0, 0);
  prMainMarquee->setTextVisible(false);

  tsUpdateBottom = MakePage(pcBottom, "tsUpdateBottom");
  btUpdateUpdateBottom = MakeButton(tsUpdateBottom, "btUpdateUpdateBottom", QRect(160, 0, 220, 28),
                                    QStringLiteral("Install (Tillwright will be closed)"));
  btCancelUpdateBottom =
      MakeButton(tsUpdateBottom, "btCancelUpdateBottom", QRect(386, 0, 122, 28), QStringLiteral("Cancel"));
  for (QPushButton* button : {btUpdateUpdateBottom, btCancelUpdateBottom}) button->setFocusPolicy(Qt::ClickFocus);
  connect(btUpdateUpdateBottom, &QPushButton::clicked, this, &TfmBaseMainForm::btUpdateUpdateBottomClick);
  connect(btCancelUpdateBottom, &QPushButton::clicked, this, &TfmBaseMainForm::btCancelUpdateBottomClick);
}

void TfmBaseMainForm::CreateCancelButtons() {
  // Right-aligned with their bars, 7 pixels below them.
  const auto place = [](TCancelButton* button, QProgressBar* bar) {
    button->setGeometry(bar->x() + bar->width() - 125, bar->y() + bar->height() + 7, 125, 28);
    button->setText(QStringLiteral("Cancel"));
    button->setProperty("skinSection", QStringLiteral("BUTTON"));
  };
  FCancelButton = new TCancelButton(tsProgress);
  FCancelButton->setObjectName(QStringLiteral("FCancelButton"));
  place(FCancelButton, prMain);
  connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(FCancelButton); });

  FCancelMargButton = new TCancelButton(tsProgressMarq);
  FCancelMargButton->setObjectName(QStringLiteral("FCancelMargButton"));
  place(FCancelMargButton, prMainMarquee);
  FCancelMargButton->setFocusPolicy(Qt::ClickFocus);
  connect(FCancelMargButton, &QPushButton::clicked, this, [this] { CancelMarqButtonClick(FCancelMargButton); });
}
