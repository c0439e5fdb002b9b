// The form's controls at their designed places (pixels at 96 dots per inch).

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <cmath>

#include "wizard/uBalloonHint.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uFormDesign.h"
#include "wizard/uWebLink.h"
#include "wizard/uWizardTexts.h"

namespace {

using namespace FormDesign;

// Builds the widget tree of the wizard window: two stacked page controls, one above the other,
// whose pages hold controls at fixed design coordinates. CreateControls runs first and sets the
// window up, has CreateTopPages and CreateBottomPages fill the two stacks, then adds the timers
// and the balloon hint. CreateCancelButtons is a separate later step, because it places its
// buttons from the geometry of progress bars that already exist. The small helpers above them give
// each control its parent, object name and optional skin section, and signals are connected where
// the controls are made.
QRect RectOf(const TBounds& bounds) { return QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height); }

// An image aligned to its page's top across the form's width, within margins.
QRect TopAligned(const TMargins& margins, int height) {
  // Only the left and right margins narrow the image; the height is the caller's, so the bottom
  // margin plays no part.
  return QRect(margins.Left, margins.Top, kClientWidth - margins.Left - margins.Right, height);
}

// A negative height is the character height, a positive one the cell height;
// Tahoma's cell is about 1.21 em.
QFont TahomaOfHeight(int height, bool bold = false) {
  // Examples: -11 gives 11 pixels directly, while 23 gives 23 / 1.207 = 19.06, rounded to 19, and
  // 14 gives 11.6, rounded to 12. The height must not be 0, since Qt accepts only pixel sizes
  // above zero.
  QFont font(QStringLiteral("Tahoma"));
  const int pixels = height < 0 ? -height : static_cast<int>(std::lround(height / 1.207));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The parent given here owns the new object and deletes it, so callers keep plain pointers.
// TControl needs only a constructor taking a parent and the QObject naming and property calls,
// which is why the form's timers are made through it too.
template <class TControl>
TControl* Make(QWidget* parent, const char* name, const char* skinSection = nullptr) {
  auto* control = new TControl(parent);
  control->setObjectName(QString::fromLatin1(name));
  // Without a section the property stays unset, so reading it back gives an invalid QVariant, not
  // an empty string.
  if (skinSection) control->setProperty("skinSection", QString::fromLatin1(skinSection));
  return control;
}

// Qt makes the first page added to an empty stack the current one, so the order of the MakePage
// calls decides that tsMain and tsInput are the starting pages.
QWidget* MakePage(QStackedWidget* pageControl, const char* name) {
  auto* page = Make<QWidget>(pageControl, name);
  pageControl->addWidget(page);
  return page;
}

// The label is measured with the font it has at this moment, inherited from its parents. A caller
// that sets another font or a longer text afterwards must size the label again, or the text is cut
// off. Plain text format keeps markup characters in a text from being interpreted.
QLabel* MakeLabel(QWidget* page, const char* name, int left, int top, const QString& text) {
  auto* label = Make<QLabel>(page, name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// The label has no picture yet; a pixmap smaller than the bounds is centred in them. Pages that
// show opaque pictures switch the translucent background off again after this call.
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

// The box gets no text of its own: its caption is a separate label, so that a click on the caption
// can do something other than toggle the box.
QCheckBox* MakeCheckBox(QWidget* page, const char* name, const QRect& bounds) {
  auto* box = Make<QCheckBox>(page, name, "CHECKBOX");
  box->setGeometry(bounds);
  box->setChecked(false);
  return box;
}

// Shared by the headers of tsMain and tsProgressTop. The text is WizardTexts::kHeader, whereas the
// unqualified kHeader used below is the label's rectangle from FormDesign.
const QString kHeaderText = QString::fromUtf8(WizardTexts::kHeader);

}  // namespace

void TfmBaseMainForm::CreateControls() {
  // Set before any child exists, so that the children inherit this font and MakeLabel measures
  // with it.
  setFont(TahomaOfHeight(-11));
  // With CustomizeWindowHint the title bar gets just the parts listed, so there is no maximize
  // button, in keeping with the fixed size set below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // Stacked pages have no tabs: pages change only from code.
  pcTop = Make<QStackedWidget>(this, "pcTop", "MENUITEM");
  pcTop->setGeometry(0, 0, kClientWidth, kTopHeight);
  pcBottom = Make<QStackedWidget>(this, "pcBottom", "MENUITEM");
  pcBottom->setGeometry(0, kTopHeight, kClientWidth, kBottomHeight);
  // These are starting heights; AdjustPageHeights replaces them with the heights of the current
  // pages on a page switch.
  setFixedSize(kClientWidth, kTopHeight + kBottomHeight);

  CreateTopPages();
  CreateBottomPages();

  // No interval is set here: StartPromoRotation sets it each time it starts the timer.
  timerPromo = Make<QTimer>(this, "timerPromo");
  connect(timerPromo, &QTimer::timeout, this, &TfmBaseMainForm::timerPromoTimer);
  timerHideHint = Make<QTimer>(this, "timerHideHint");
  // Five seconds. The timer is not single-shot, so once started it keeps firing until it is
  // stopped.
  timerHideHint->setInterval(5000);
  connect(timerHideHint, &QTimer::timeout, this, &TfmBaseMainForm::timerHideHintTimer);

  FHint = new TBalloonHint(this);
}

void TfmBaseMainForm::CreateTopPages() {
  tsMain = MakePage(pcTop, "tsMain");
  iMainLogo = MakeImage(tsMain, "iMainLogo", RectOf(kStartLogo));
  lbHeader = MakeLabel(tsMain, "lbHeader", kHeader.Left, kHeader.Top, kHeaderText);
  lbHeader->setFont(TahomaOfHeight(23, true));
  // MakeLabel sized the label for the form's small font; the design box makes room for the larger
  // bold one.
  lbHeader->resize(kHeader.Width, kHeader.Height);

  tsProgressTop = MakePage(pcTop, "tsProgressTop");
  // Logo and header take the same places as on tsMain, so they do not jump when the download
  // starts.
  iLogoProgress = MakeImage(tsProgressTop, "iLogoProgress", RectOf(kStartLogo));
  lblHeaderProgress = MakeLabel(tsProgressTop, "lblHeaderProgress", kHeader.Left, kHeader.Top, kHeaderText);
  lblHeaderProgress->setFont(TahomaOfHeight(23, true));
  lblHeaderProgress->resize(kHeader.Width, kHeader.Height);
  lblTextProgress = MakeLabel(tsProgressTop, "lblTextProgress", 171, 53, WizardTexts::kPleaseWait);
  lblTextProgress->setFont(TahomaOfHeight(14));
  lblTextProgress->adjustSize();

  tsPromo = MakePage(pcTop, "tsPromo");
  PromoImage = MakeImage(tsPromo, "PromoImage", TopAligned(kPromoImageMargins, kBannerHeight));
  PromoImage->setAttribute(Qt::WA_TranslucentBackground, false);

  tsUpdate = MakePage(pcTop, "tsUpdate");
  Image2 = MakeImage(tsUpdate, "Image2", RectOf(kImage2));
  Image2->setAttribute(Qt::WA_TranslucentBackground, false);
  lUpdateMainLabel = MakeLabel(tsUpdate, "lUpdateMainLabel", kUpdateMainLabel.Left, kUpdateMainLabel.Top,
                               WizardTexts::kUpdateMainLabel);
  lUpdateMainLabel->setFont(TahomaOfHeight(18, true));
  lUpdateMainLabel->setWordWrap(true);
  // Set after the font and word wrap, replacing the one-line size from MakeLabel with the box the
  // text wraps in.
  lUpdateMainLabel->setGeometry(RectOf(kUpdateMainLabel));
  wlOpenReleaseNotes = Make<TWebLink>(tsUpdate, "wlOpenReleaseNotes");
  wlOpenReleaseNotes->setText(WizardTexts::kReleaseNotesLink);
  QFont linkFont = TahomaOfHeight(-13);
  linkFont.setUnderline(true);
  wlOpenReleaseNotes->setFont(linkFont);
  wlOpenReleaseNotes->setGeometry(RectOf(kReleaseNotesLink));
  // The address is read at the click, not now, so it may be set on the link after this connection
  // is made.
  connect(wlOpenReleaseNotes, &TWebLink::clicked, this, [this] { OpenAddress(wlOpenReleaseNotes->Url()); });

  tsOnlineAdds = MakePage(pcTop, "tsOnlineAdds");
  // The ad is stretched.
  imgOnlineAdds = MakeImage(tsOnlineAdds, "imgOnlineAdds", TopAligned(kOnlineAdMargins, kBannerHeight));
  imgOnlineAdds->setAttribute(Qt::WA_TranslucentBackground, false);
  imgOnlineAdds->setScaledContents(true);
  imgOnlineAdds->setCursor(Qt::PointingHandCursor);
  // QLabel has no clicked signal, so the form watches the label's events through its event filter.
  imgOnlineAdds->installEventFilter(this);
}

void TfmBaseMainForm::CreateBottomPages() {
  tsInput = MakePage(pcBottom, "tsInput");
  tsInput->installEventFilter(this);
  chkAgreeWithLicense = MakeCheckBox(tsInput, "chkAgreeWithLicense", RectOf(kLicenseBox));
  lblLicenseAgreement = MakeLabel(tsInput, "lblLicenseAgreement", 72, 96, WizardTexts::kLicenseLink);
  chkAgreeWithLevelAgreement = MakeCheckBox(tsInput, "chkAgreeWithLevelAgreement", RectOf(kServiceLevelBox));
  lblServiceLevelAgreement = MakeLabel(tsInput, "lblServiceLevelAgreement", 72, 117, WizardTexts::kServiceLevelLink);
  btDownload = MakeButton(tsInput, "btDownload", RectOf(kDownloadButton), WizardTexts::kDownloadButton);
  for (QLabel* link : {lblLicenseAgreement, lblServiceLevelAgreement}) {
    // The captions open the agreements; they do not toggle their boxes.
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  for (QCheckBox* box : {chkAgreeWithLicense, chkAgreeWithLevelAgreement}) {
    box->installEventFilter(this);
    // Both boxes share one handler, which hides the balloon hint. The clicked signal comes from
    // user clicks, not from setChecked.
    connect(box, &QCheckBox::clicked, this, &TfmBaseMainForm::chkAgreeWithLicenseClick);
  }
  btDownload->installEventFilter(this);
  connect(btDownload, &QPushButton::clicked, this, &TfmBaseMainForm::btDownloadClick);
  // Tab order is built from pairs: the second call must begin with the box the first one ended
  // with, to give license, service level, download.
  QWidget::setTabOrder(chkAgreeWithLicense, chkAgreeWithLevelAgreement);
  QWidget::setTabOrder(chkAgreeWithLevelAgreement, btDownload);

  tsProgress = MakePage(pcBottom, "tsProgress");
  lbProcess = MakeLabel(tsProgress, "lbProcess", 7, 2, QString());
  // The label starts empty and does not grow with later texts, so it needs a fixed size here.
  lbProcess->resize(510, 17);
  prMain = Make<QProgressBar>(tsProgress, "prMain", "GAUGE");
  prMain->setGeometry(RectOf(kGauge));
  // A placeholder range: DownloadProgress raises the maximum to the download's total size, and %p
  // still shows a percentage.
  prMain->setRange(0, 100);
  prMain->setValue(0);
  prMain->setFormat(QStringLiteral("%p%"));
  prMain->setAlignment(Qt::AlignCenter);
  prMain->setTextVisible(true);
  QPalette gaugePalette = prMain->palette();
  // Styles may draw the percentage with Text over the empty part and HighlightedText over the
  // filled part; setting both keeps it black throughout.
  gaugePalette.setColor(QPalette::Text, Qt::black);
  gaugePalette.setColor(QPalette::HighlightedText, Qt::black);
  prMain->setPalette(gaugePalette);

  tsProgressMarq = MakePage(pcBottom, "tsProgressMarq");
  lbProgressMarguee = MakeLabel(tsProgressMarq, "lbProgressMarguee", 7, 2, QString());
  lbProgressMarguee->resize(508, 17);
  prMainMarquee = Make<QProgressBar>(tsProgressMarq, "prMainMarquee", "GAUGE");
  prMainMarquee->setGeometry(RectOf(kMarquee));
  // An empty range makes the bar a moving marquee.
  prMainMarquee->setRange(0, 0);
  // A bar without a range has no percentage to show.
  prMainMarquee->setTextVisible(false);

  tsUpdateBottom = MakePage(pcBottom, "tsUpdateBottom");
  btUpdateUpdateBottom =
      MakeButton(tsUpdateBottom, "btUpdateUpdateBottom", RectOf(kUpdateButton), WizardTexts::kUpdateButton);
  btCancelUpdateBottom =
      MakeButton(tsUpdateBottom, "btCancelUpdateBottom", RectOf(kUpdateCancelButton), WizardTexts::kCancel);
  // These buttons take the focus by a click but are skipped by the Tab key.
  for (QPushButton* button : {btUpdateUpdateBottom, btCancelUpdateBottom}) button->setFocusPolicy(Qt::ClickFocus);
  connect(btUpdateUpdateBottom, &QPushButton::clicked, this, &TfmBaseMainForm::btUpdateUpdateBottomClick);
  connect(btCancelUpdateBottom, &QPushButton::clicked, this, &TfmBaseMainForm::btCancelUpdateBottomClick);
}

// Must run after CreateBottomPages, which makes both bars, and before the first page switch,
// because PageControlsBounds reads both cancel buttons.
void TfmBaseMainForm::CreateCancelButtons() {
  const auto place = [](QPushButton* button, QProgressBar* bar) {
    // The geometry is relative to the bar's page. Each button is a child of the same page as its
    // bar, so the coordinates fit without conversion.
    const QRect at = bar->geometry();
    button->setGeometry(RectOf(CancelButtonBelow(TBounds{at.x(), at.y(), at.width(), at.height()})));
    button->setText(WizardTexts::kCancel);
    button->setProperty("skinSection", QStringLiteral("BUTTON"));
  };
  FCancelButton = new QPushButton(tsProgress);
  FCancelButton->setObjectName(QStringLiteral("FCancelButton"));
  place(FCancelButton, prMain);
  connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  FCancelMargButton = new QPushButton(tsProgressMarq);
  FCancelMargButton->setObjectName(QStringLiteral("FCancelMargButton"));
  place(FCancelMargButton, prMainMarquee);
  FCancelMargButton->setFocusPolicy(Qt::ClickFocus);
  connect(FCancelMargButton, &QPushButton::clicked, this, [this] { CancelMarqButtonClick(); });
}
