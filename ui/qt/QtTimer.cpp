#include "ui/qt/QtTimer.h"

#include "ui/EventHandler.h"

TQtTimer::TQtTimer(std::function<void()> AOnTimer) : FOnTimer(std::move(AOnTimer)), FTimer(std::make_unique<QTimer>()) {
  // Coarse timers may run 5 % late: a second's countdown would drift.
  FTimer->setTimerType(Qt::PreciseTimer);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
}

TQtTimer::~TQtTimer() = default;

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
  // A copy runs: the handler may destroy the timer, and with it FOnTimer.
  const std::function<void()> handler = FOnTimer;
  RunEventHandler(handler);
}
