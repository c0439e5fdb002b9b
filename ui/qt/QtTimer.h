// A timer of the UI thread over QTimer, with the Windows timer's manners: an
// interval of 0 never ticks, a new interval starts afresh, and disabling drops
// a tick not yet run. It may be destroyed from its own tick. UI thread only.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "platform/MessageLoop.h"

class TQtTimer : public ITimer {
 public:
  explicit TQtTimer(std::function<void()> AOnTimer);
  ~TQtTimer() override;

  void SetInterval(int AMilliseconds) override;
  int Interval() const override { return FInterval; }
  void SetEnabled(bool AEnabled) override;
  bool Enabled() const override { return FEnabled; }

 private:
  void Update();
  void Tick();

  std::function<void()> FOnTimer;
  std::unique_ptr<QTimer> FTimer;
  int FInterval = 1000;
  bool FEnabled = false;
};
