#include "ui/qt/QtMessageLoop.h"

#include <QCoreApplication>

#include "ui/EventHandler.h"
#include "ui/qt/QtTimer.h"

TQtMessageLoop::TQtMessageLoop() : FUiThread(QThread::currentThread()), FReceiver(std::make_unique<QObject>()) {}

TQtMessageLoop::~TQtMessageLoop() = default;

void TQtMessageLoop::Post(std::function<void()> AFunction) {
  QMetaObject::invokeMethod(
      FReceiver.get(), [function = std::move(AFunction)] { RunEventHandler(function); }, Qt::QueuedConnection);
}

void TQtMessageLoop::ProcessMessages() {
  Q_ASSERT(IsUiThread());
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TQtMessageLoop::HandleMessage() {
  Q_ASSERT(IsUiThread());
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<ITimer> TQtMessageLoop::CreateTimer(std::function<void()> AOnTimer) {
  // A QTimer ticks in the thread that made it.
  Q_ASSERT(IsUiThread());
  return std::make_unique<TQtTimer>(std::move(AOnTimer));
}
