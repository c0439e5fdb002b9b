/*
 * A tooltip-type label that ShowAt fills, sizes and places before showing it.
 */
#include "wizard/uBalloonHint.h"

TBalloonHint::TBalloonHint(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("BalloonHint"));
  setProperty("skinSection", QStringLiteral("HINT"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setTextFormat(Qt::PlainText);
  setMargin(6);
  hide();
}

void TBalloonHint::ShowAt(QWidget* control, const QString& text) {
  FAnchor = control;
  setText(text);
  adjustSize();
  // For a control 80 wide and 25 high, the hint's top left corner goes to the control's point (40,
  // 25).
  if (control) move(control->mapToGlobal(QPoint(control->width() / 2, control->height())));
  show();
  raise();
}

void TBalloonHint::HideHint() {
  hide();
  FAnchor = nullptr;
}
