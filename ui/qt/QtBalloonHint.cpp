/*
 * A single tooltip-style label, made hidden with the form's window as its Qt parent, is given new
 * text, resized, moved and shown for each hint. QPointer holds both the label and the last anchor,
 * so either reads as null once Qt has deleted it.
 */
#include "ui/qt/QtBalloonHint.h"

#include "ui/qt/QtControlCore.h"

TQtBalloonHint::TQtBalloonHint(QWidget* AOwner)
    : FOwner(AOwner), FHint(new QLabel(AOwner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)) {
  FHint->setObjectName(QStringLiteral("BalloonHint"));
  FHint->setProperty("skinSection", QStringLiteral("HINT"));
  FHint->setAttribute(Qt::WA_ShowWithoutActivating);
  FHint->setTextFormat(Qt::PlainText);
  FHint->setMargin(6);
  FHint->hide();
}

void TQtBalloonHint::Show(IControl* AAt, const std::string& AText) {
  if (!FHint) return;
  FAnchor = QtWidgetOf(AAt);
  QWidget* at = FAnchor ? FAnchor.data() : FOwner;
  FHint->setText(QString::fromStdString(AText));
  FHint->adjustSize();
  // The label is a window of its own, so it moves in screen coordinates: for a control 80 wide and
  // 20 high, its corner goes to the control's point (40, 20).
  FHint->move(at->mapToGlobal(QPoint(at->width() / 2, at->height())));
  FHint->show();
  FHint->raise();
}

void TQtBalloonHint::Hide() {
  if (FHint) FHint->hide();
}

bool TQtBalloonHint::Showing() const { return FHint && FHint->isVisible(); }

std::string TQtBalloonHint::Text() const { return FHint ? FHint->text().toStdString() : std::string(); }
