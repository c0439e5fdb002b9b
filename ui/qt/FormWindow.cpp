/*
 * Lets the base class deliver each event to the control's handlers, then reports selected Qt event
 * types to the form as WinMsg numbers. Closing takes its own path, through closeEvent and the
 * form's CloseQuery.
 */
#include "ui/qt/FormWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

#include "ui/qt/QtForm.h"

TFormWindow::TFormWindow(TQtForm& AForm) : TControlWidget<QWidget>(AForm, nullptr), FForm(AForm) {
  // Both ways, as Windows tells every window of an application that gains or loses the activation.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this] { FForm.WindowMessage(WinMsg::ActivateApp); });
}

bool TFormWindow::event(QEvent* AEvent) {
  const QEvent::Type type = AEvent->type();
  // Handlers run inside the base call and may delete the window; FForm must not be reached through
  // it then.
  const QPointer<QWidget> alive(this);
  const bool handled = TControlWidget<QWidget>::event(AEvent);
  if (!alive) return handled;
  switch (type) {
    case QEvent::Move:
      FForm.WindowMessage(WinMsg::Moving);
      break;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
      FForm.WindowMessage(WinMsg::KillFocus);
      break;
    case QEvent::WindowStateChange:
      FForm.WindowMessage(WinMsg::SysCommand);
      break;
    case QEvent::Paint:
      // The flag is set before the call, so a repaint caused by WindowPainted cannot report a
      // second time.
      if (!std::exchange(FPainted, true)) FForm.WindowPainted();
      break;
    case QEvent::Hide:
      // Minimising hides the window too, but not on purpose.
      if (isHidden()) FForm.WindowHidden();
      break;
    default:
      break;
  }
  return handled;
}

// Qt hides the window after an accepted close event and leaves it open after an ignored one.
void TFormWindow::closeEvent(QCloseEvent* AEvent) {
  if (FForm.CloseQuery())
    AEvent->accept();
  else
    AEvent->ignore();
}
