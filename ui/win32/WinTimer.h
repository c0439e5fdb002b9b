// A timer of the UI thread over SetTimer on the message loop's window, with
// the manners the core counts on: an interval of 0 never ticks, a new interval
// or a new start begins a fresh interval, disabling drops a tick not yet run,
// and the timer may be destroyed from its own tick. A timer that outlives its
// loop never ticks again. UI thread only.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/MessageLoop.h"

class TWinMessageLoop;

class TWinTimer : public ITimer {
 public:
  TWinTimer(TWinMessageLoop& ALoop, std::function<void()> AOnTimer);
  ~TWinTimer() override;
  TWinTimer(const TWinTimer&) = delete;
  TWinTimer& operator=(const TWinTimer&) = delete;

  void SetInterval(int AMilliseconds) override;
  int Interval() const override { return FInterval; }
  void SetEnabled(bool AEnabled) override;
  bool Enabled() const override { return FEnabled; }

  // From the loop.
  void Tick();
  void LoopGone();

 private:
  void Update();

  TWinMessageLoop* FLoop;
  std::function<void()> FOnTimer;
  UINT_PTR FId = 0;
  int FInterval = 1000;
  bool FEnabled = false;
};
