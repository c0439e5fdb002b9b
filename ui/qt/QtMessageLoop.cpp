#include "ui/qt/QtMessageLoop.h"

#include <QCoreApplication>

#include "ui/EventHandler.h"
#include "ui/qt/QtTimer.h"

TQtMessageLoop::TQtMessageLoop() : FUiThread(QThread::currentThread()), FReceiver(std::make_unique<QObject>()) {}

TQtMessageLoop::~TQtMessageLoop() = default;

void TQtMessageLoop::Post(std::function<void()> AFunction) {
  {
    std::lock_guard guard(FLock);
    FQueued.push_back(std::move(AFunction));
  }
  QMetaObject::invokeMethod(
      FReceiver.get(), [this] { RunQueued(); }, Qt::QueuedConnection);
}

bool TQtMessageLoop::RunQueued() {
  std::function<void()> function;
  {
    std::lock_guard guard(FLock);
    if (FQueued.empty()) return false;
    function = std::move(FQueued.front());
    FQueued.pop_front();
  }
  RunEventHandler(function);
  return true;
}

void TQtMessageLoop::ProcessMessages() {
  Q_ASSERT(IsUiThread());
  while (RunQueued()) {
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TQtMessageLoop::HandleMessage() {
  Q_ASSERT(IsUiThread());
  // Inside a queued call, the glib dispatcher takes the calls queued before
  // it as already seen and would sleep with them waiting: a box shown from a
  // hand-off would hold back every hand-off behind it.
  if (RunQueued()) return;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<ITimer> TQtMessageLoop::CreateTimer(std::function<void()> AOnTimer) {
  // A QTimer ticks in the thread that made it.
  Q_ASSERT(IsUiThread());
  return std::make_unique<TQtTimer>(std::move(AOnTimer));
}
