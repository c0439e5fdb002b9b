// The form's balloon hint and the timer that hides it: a hint shows for 5
// seconds, one at a time, and never stays behind a window that moves, is
// minimised, loses the focus or whose application is left. UI thread only;
// needs the message loop installed (SetMessageLoop).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MessageLoop.h"
#include "ui/Controls.h"

class THintDisplay {
 public:
  static constexpr int kHideAfterMs = 5000;

  // AHint is the form's and outlives this.
  explicit THintDisplay(IBalloonHint& AHint);

  // Hides the hint that may show, shows AText at AControl and restarts the timer.
  void ShowBalloonHint(IControl* AControl, const std::string& AText);
  void HideBalloonHint();
  // After the window handled AMessage (WinMsg numbers).
  void WindowMessage(std::uint32_t AMessage);

  const ITimer& Timer() const { return *FTimer; }
  // A test shortens the hint's time here.
  ITimer& Timer() { return *FTimer; }

 private:
  void TimerTick();

  IBalloonHint& FHint;
  std::unique_ptr<ITimer> FTimer;
};
