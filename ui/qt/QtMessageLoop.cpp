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

void TQtMessageLoop::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TQtMessageLoop::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

std::unique_ptr<ITimer> TQtMessageLoop::CreateTimer(std::function<void()> AOnTimer) {
  return std::make_unique<TQtTimer>(std::move(AOnTimer));
}
