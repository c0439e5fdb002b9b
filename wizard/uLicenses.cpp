/*
 * Shows the two agreements in a modal text viewer. ShowAgreementOf takes the text from its cache,
 * else from the site, else from the built-in resource, and passes it to
 * TAgreementForm::ShowAgreement, which builds a viewer for that one showing. The caches are the
 * two global strings, which keep their text until ClearCaches or another writer changes them. The
 * hooks replace the site address and the way the viewer is run.
 */
#include "wizard/uLicenses.h"

#include <ProductSettings.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/Resources.h"
#include "platform/Text.h"
#include "transfer/uTextBytes.h"
#include "transfer/uWinInetRequest.h"

QString LicenseAgreementText;
QString ServiceLevelAgreementText;

namespace {

constexpr int kFormWidth = 800;
constexpr int kFormHeight = 700;
constexpr int kPanelHeight = 41;
constexpr int kButtonWidth = 75;

AgreementViewerHooks::TPresenter gPresenter;
QString gSiteUrl;

// One row per agreement, so that ShowAgreementOf serves both. Cache points at the agreement's
// global string, and a text stored through it is found again at the next showing.
struct TAgreement {
  const char* Query;
  const char* ResName;
  const char* Title;
  QString* Cache;
};

const TAgreement kLicense{"?req=license&id=121", "LicenseAgreement", "License Agreement", &LicenseAgreementText};
const TAgreement kServiceLevel{"?req=license&id=163", "ServiceLevelAgreement", "Service Level Agreement",
                               &ServiceLevelAgreementText};

void ShowAgreementOf(const TAgreement& Agreement) {
  const QString title = QString::fromLatin1(Agreement.Title);
  const QString resName = QString::fromLatin1(Agreement.ResName);
  // When the fetch throws, the assignment has not happened and the cache is still blank. The
  // built-in text is then shown for this time only, and the next showing asks the site again.
  try {
    QString& cache = *Agreement.Cache;
    if (IsBlankText(cache.toStdString()))
      cache = QString::fromStdString(
          GetUrlText(AgreementViewerHooks::AgreementUrl(QString::fromLatin1(Agreement.Query)).toStdString()));
    // A blank page is remembered as the built-in copy so the site is not asked again.
    if (IsBlankText(cache.toStdString())) cache = LoadResourceText(resName);
    TAgreementForm::ShowAgreement(title, cache);
  } catch (...) {
    // The cache stays as it was: a failure to show is no reason to forget a good text.
    TAgreementForm::ShowAgreement(title, LoadResourceText(resName));
  }
}

// The wizard stands for the main form: the active plain window, else the first
// visible one. Dialogs and hint windows never qualify.
QWidget* ApplicationMainWindow() {
  // windowType() gives the exact type, so tool tips, popups and Qt::Dialog windows fail the
  // comparison. The cast also rules out a QDialog that was given the plain window type.
  const auto qualifies = [](QWidget* w) {
    return w && w->isVisible() && w->windowType() == Qt::Window && !qobject_cast<QDialog*>(w);
  };
  if (QWidget* active = QApplication::activeWindow(); qualifies(active)) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qualifies(w)) return w;
  return nullptr;
}

// Centred on the main window, but never with the title bar off the top or left of
// its screen. The viewer's frame does not exist before it shows, so it is taken
// to be the same as the main window's.
void CentreOn(QWidget& Form, QWidget& Main) {
  const QRect main = Main.geometry();
  // move() places the frame, while the centring below works on the client areas, so the frame's
  // share is subtracted. A frame at (100, 100) around a client area at (104, 130) gives an offset
  // of (4, 30).
  const QPoint frameOffset = main.topLeft() - Main.frameGeometry().topLeft();
  // The viewer may be wider than the main window. With a main window 534 wide at x 100 and a
  // viewer 800 wide, x becomes 100 - 133 = -33, which the limits below bring back to the screen's
  // left edge.
  QPoint topLeft(main.x() + (main.width() - Form.width()) / 2, main.y() + (main.height() - Form.height()) / 2);
  topLeft -= frameOffset;
  if (const QScreen* screen = Main.screen()) {
    const QRect area = screen->availableGeometry();
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
  }
  Form.move(topLeft);
  // Keeps the viewer stacked above the wizard under a window manager.
  Form.winId();
  // windowHandle() is null until the native window exists; the winId() call above creates it, and
  // without that call this link would be skipped.
  if (Form.windowHandle() && Main.windowHandle()) Form.windowHandle()->setTransientParent(Main.windowHandle());
}

// Accepts CR, LF and CR LF as line ends, also mixed. "a\r\nb\n\nc" gives "a", "b", an empty line
// and "c".
void SplitLinesInto(const QString& Text, QStringList& Lines) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar ch = Text.at(i);
    if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n')) continue;
    Lines.append(Text.mid(start, i - start));
    // Skips the LF of a pair, which would otherwise add an empty line.
    if (ch == QLatin1Char('\r') && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  // Keeps a last line without a line end; a text that ends with one gets no extra empty line.
  if (start < Text.size()) Lines.append(Text.mid(start));
}

}  // namespace

QString LoadResourceText(const QString& AResName) {
  const QByteArray bytes = QByteArray::fromStdString(LoadResourceBytes(AResName.toStdString()));
  QString text;
  // An encoding is found only from a byte-order mark. Without one the bytes are read by
  // AnsiBytesToString.
  if (const auto encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*encoding);  // drops the byte-order mark itself
    text = decoder.decode(bytes);
  } else {
    text = AnsiBytesToString(bytes);
  }
  QStringList lines;
  SplitLinesInto(text, lines);
  QString joined;
  joined.reserve(text.size() + lines.size());
  // Every line gets CR LF, the last one too, whatever line ends the resource had; an empty
  // resource stays empty.
  for (const QString& line : lines) {
    joined += line;
    joined += QLatin1String("\r\n");
  }
  return joined;
}

// The dialog gets no Qt parent because the unique_ptr owns it. AOwner owns only this object, and
// the widgets made below belong to the dialog.
TAgreementForm::TAgreementForm(QObject* AOwner) : QObject(AOwner), FForm(std::make_unique<QDialog>()) {
  QDialog& form = *FForm;
  // CustomizeWindowHint drops the default title bar buttons, so only those named here are asked
  // for; minimise is not among them.
  form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  form.resize(kFormWidth, kFormHeight);

  auto* column = new QVBoxLayout(&form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  FMemo = new QPlainTextEdit(&form);
  FMemo->setReadOnly(true);
  FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Words longer than a line must break too, since there is no horizontal scroll bar to reach
  // their ends.
  FMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(FMemo, 1);

  auto* panel = new QFrame(&form);
  panel->setObjectName(QStringLiteral("pnlBottom"));
  panel->setFixedHeight(kPanelHeight);
  auto* row = new QHBoxLayout(panel);
  // Only the button's own margins: top 5, bottom 5, right 5.
  row->setContentsMargins(0, 5, 5, 5);
  row->setSpacing(0);
  row->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"), panel);
  ok->setObjectName(QStringLiteral("btOk"));
  ok->setProperty("skinSection", QStringLiteral("BUTTON"));
  ok->setFixedWidth(kButtonWidth);
  // The button fills the height that the margins leave: 41 - 5 - 5 = 31 pixels.
  ok->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  ok->setDefault(true);
  row->addWidget(ok);
  column->addWidget(panel);
  connect(ok, &QPushButton::clicked, this, [this, ok] { OkButtonClick(ok); });

  // Comes after the resize, because CentreOn reckons with the form's width and height.
  if (QWidget* main = ApplicationMainWindow()) CentreOn(form, *main);
}

TAgreementForm::~TAgreementForm() = default;

void TAgreementForm::ShowAgreement(const QString& ACaption, const QString& AText) {
  // The viewer lives only for this call, so a presenter must not keep the reference after it
  // returns.
  TAgreementForm viewer(nullptr);
  viewer.FForm->setWindowTitle(ACaption);
  viewer.FMemo->setPlainText(QString::fromStdString(AgreementPlainText(AText.toStdString())));
  if (gPresenter)
    gPresenter(viewer);
  else
    viewer.FForm->exec();
}

// Ends the exec() that ShowAgreement waits in.
void TAgreementForm::OkButtonClick(QObject* /*Sender*/) { FForm->done(QDialog::Accepted); }

void ShowLicenseAgreement() { ShowAgreementOf(kLicense); }
void ShowServiceLevelAgreement() { ShowAgreementOf(kServiceLevel); }

namespace AgreementViewerHooks {

// An empty presenter brings the modal dialog back.
void SetPresenter(TPresenter Presenter) { gPresenter = std::move(Presenter); }
void SetSiteUrl(const QString& SiteUrl) { gSiteUrl = SiteUrl; }

QString AgreementUrl(const QString& Query) {
  const QString site = gSiteUrl.isEmpty() ? QString::fromUtf8(ProductSettings::AgreementSiteUrl) : gSiteUrl;
  // The slash is added here, so the site address should come without one at its end: the licence
  // query gives the site followed by "/?req=license&id=121".
  return site + QLatin1Char('/') + Query;
}

// With both texts blank, the next showing of either agreement asks the site again.
void ClearCaches() {
  LicenseAgreementText.clear();
  ServiceLevelAgreementText.clear();
}

}  // namespace AgreementViewerHooks
