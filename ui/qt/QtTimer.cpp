#include "ui/qt/QtTimer.h"

#include "ui/EventHandler.h"

TQtTimer::TQtTimer(std::function<void()> AOnTimer) : FOnTimer(std::move(AOnTimer)), FTimer(std::make_unique<QTimer>()) {
  // Coarse timers may run 5 % late: a second's countdown would drift.
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
}

TQtTimer::~TQtTimer() {
  *FAlive = false;
  FTimer->stop();
  FTimer->disconnect();
  // Qt is still inside the QTimer's own event: it goes once that is over.
  if (FTicking) FTimer.release()->deleteLater();
}

void TQtTimer::SetInterval(int AMilliseconds) {
  FInterval = AMilliseconds;
  Update();
}

void TQtTimer::SetEnabled(bool AEnabled) {
  FEnabled = AEnabled;
  Update();
}

void TQtTimer::Update() {
  if (FEnabled && FInterval > 0)
    FTimer->start(FInterval);
  else
    FTimer->stop();
}

void TQtTimer::Tick() {
  const std::shared_ptr<bool> alive = FAlive;
  // The handler may replace itself or destroy the timer.
  const std::function<void()> handler = FOnTimer;
  FTicking = true;
  RunEventHandler(handler);
  if (*alive) FTicking = false;
}
