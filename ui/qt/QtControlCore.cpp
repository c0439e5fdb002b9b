/*
 * Each operation works on the one widget that Attach supplies after construction. Before that, and
 * once Qt has deleted the widget, the QPointer is null and calls return a default or do nothing.
 * The font is the exception: it is remembered without a widget and otherwise looked up through the
 * parent. Changes of bounds and alignment go on to TQtAlignLayout, and a new font refreshes the
 * shared style sheet.
 */
#include "ui/qt/QtControlCore.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyle>

#include "ui/qt/ControlEvents.h"
#include "ui/qt/QtAlignLayout.h"
#include "ui/qt/QtFont.h"
#include "ui/qt/QtStyleSheet.h"

TQtControlCore::TQtControlCore(TQtPlace APlace) : FPlace(std::move(APlace)) {}

void TQtControlCore::Attach(QWidget* AWidget, const std::string& AName) {
  FWidget = AWidget;
  // Read before SetTabStop can change the policy, as it later tells whether the control takes the
  // focus at all.
  FNativeFocus = AWidget->focusPolicy();
  AWidget->setObjectName(QString::fromStdString(AName));
  // A control is visible until hidden; Qt shows a child added to a window on
  // screen only when asked.
  if (FPlace.ParentWidget && FPlace.ParentWidget->isVisible()) AWidget->show();
}

std::string TQtControlCore::Name() const { return FWidget ? FWidget->objectName().toStdString() : std::string(); }

TBounds TQtControlCore::Bounds() const {
  if (!FWidget) return {};
  const QRect r = FWidget->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void TQtControlCore::SetBounds(const TBounds& ABounds) {
  if (!FWidget) return;
  FWidget->setGeometry(ABounds.Left, ABounds.Top, ABounds.Width, ABounds.Height);
  // The new size affects the widget's own children, and its new place or size the siblings aligned
  // beside it. A window takes no part in its parent's layout, so the second step leaves it out.
  TQtAlignLayout::RealignChildrenOf(FWidget);
  if (QWidget* parent = FWidget->parentWidget(); parent && !FWidget->isWindow())
    TQtAlignLayout::RealignChildrenOf(parent);
}

bool TQtControlCore::Visible() const {
  if (!FWidget) return false;
  if (FWidget->isWindow()) return FWidget->isVisible();
  // Asks about the control's own state: one on a form not yet shown still counts as visible unless
  // it was hidden itself.
  return FWidget->isVisibleTo(FWidget->parentWidget());
}

void TQtControlCore::SetVisible(bool AVisible) {
  if (FWidget) FWidget->setVisible(AVisible);
}

TFontSpec TQtControlCore::Font() const {
  if (FFont) return *FFont;
  if (FPlace.Parent) return FPlace.Parent->Font();
  return {};
}

void TQtControlCore::SetFont(const TFontSpec& AFont) {
  FFont = AFont;
  if (!FWidget) return;
  FWidget->setFont(QtFontOf(AFont));
  TQtStyleSheet::Refresh();
}

void TQtControlCore::SetSkinSection(const std::string& ASection) {
  if (!FWidget) return;
  FWidget->setProperty("skinSection", QString::fromStdString(ASection));
  // The sheet matches properties when it polishes, so a changed one needs a new polish.
  FWidget->style()->unpolish(FWidget);
  FWidget->style()->polish(FWidget);
  FWidget->update();
}

void TQtControlCore::SetCursor(TCursorKind ACursor) {
  if (!FWidget) return;
  if (ACursor == TCursorKind::crHandPoint)
    FWidget->setCursor(Qt::PointingHandCursor);
  else
    FWidget->unsetCursor();
}

void TQtControlCore::SetTabStop(bool ATabStop) {
  // A control that never takes the focus has no tab stop to switch; one out of
  // the tab order still takes the focus when clicked, as on Windows.
  if (!FWidget || FNativeFocus == Qt::NoFocus) return;
  FWidget->setFocusPolicy(ATabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TQtControlCore::SetAlign(TAlign AAlign, const TMargins& AMargins) {
  if (!FWidget || FWidget->isWindow() || !FWidget->parentWidget()) return;
  TQtAlignLayout::Of(FWidget->parentWidget()).Align(FWidget, AAlign, AMargins);
}

void TQtControlCore::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

bool TQtControlCore::Focused() const { return FWidget && FWidget->hasFocus(); }

void TQtControlCore::PostKeyDown(int AVirtualKey) {
  if (!FWidget) return;
  const int key = QtKeyOfVirtualKey(AVirtualKey);
  QString text;
  if (key == Qt::Key_Tab)
    text = QStringLiteral("\t");
  else if (key == Qt::Key_Return)
    text = QStringLiteral("\r");
  else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    text = QString(QChar(key)).toLower();
  // The queue owns the event and delivers it from the event loop, after this call has returned. No
  // modifier is sent, so the text is lower case: Qt::Key_A carries "a".
  QCoreApplication::postEvent(FWidget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

QWidget* QtWidgetOf(const IControl* AControl) {
  // The two interfaces are unrelated, so only a dynamic cast gets from one to the other; a null
  // control gives null too.
  const auto* holder = dynamic_cast<const IQtWidget*>(AControl);
  return holder ? holder->Widget() : nullptr;
}
