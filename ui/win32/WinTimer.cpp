/*
 * Turns the interval and the enabled flag into starts and stops on the loop, and passes its ticks
 * to the handler.
 */
#include "ui/win32/WinTimer.h"

#include "ui/EventHandler.h"
#include "ui/win32/WinMessageLoop.h"

TWinTimer::TWinTimer(TWinMessageLoop& ALoop, std::function<void()> AOnTimer)
    : FLoop(&ALoop), FOnTimer(std::move(AOnTimer)) {}

TWinTimer::~TWinTimer() {
  if (!FLoop) return;
  if (FId) FLoop->StopTimer(FId);
  FLoop->Forget(this);
}

void TWinTimer::SetInterval(int AMilliseconds) {
  FInterval = AMilliseconds;
  Update();
}

void TWinTimer::SetEnabled(bool AEnabled) {
  FEnabled = AEnabled;
  Update();
}

// Stops before it starts, so even setting the same interval again begins a full new wait. An FId
// of 0 means not running.
void TWinTimer::Update() {
  if (!FLoop) return;
  if (FId) FLoop->StopTimer(FId);
  FId = 0;
  if (FEnabled && FInterval > 0) FId = FLoop->StartTimer(this, FInterval);
}

void TWinTimer::Tick() {
  // A copy runs: the handler may destroy the timer, and with it FOnTimer.
  const std::function<void()> handler = FOnTimer;
  RunEventHandler(handler);
}

void TWinTimer::LoopGone() {
  FLoop = nullptr;
  FId = 0;
}
