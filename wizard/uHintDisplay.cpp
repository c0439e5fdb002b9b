/*
 * Shows one balloon hint at a time and hides it on a timer tick or on certain window messages.
 */
#include "wizard/uHintDisplay.h"

THintDisplay::THintDisplay(IBalloonHint& AHint)
    : FHint(AHint), FTimer(MessageLoop().CreateTimer([this] { TimerTick(); })) {
  FTimer->SetInterval(kHideAfterMs);
}

void THintDisplay::ShowBalloonHint(IControl* AControl, const std::string& AText) {
  HideBalloonHint();
  FHint.Show(AControl, AText);
  // Disabled first, so a second hint gets its full time too.
  FTimer->SetEnabled(false);
  FTimer->SetEnabled(true);
}

void THintDisplay::HideBalloonHint() { FHint.Hide(); }

void THintDisplay::WindowMessage(std::uint32_t AMessage) {
  switch (AMessage) {
    case WinMsg::Moving:
    case WinMsg::KillFocus:
    case WinMsg::ActivateApp:
    case WinMsg::SysCommand:
      HideBalloonHint();
      break;
    default:
      break;
  }
}

// Switching the timer off makes it fire once per hint. A hint hidden earlier leaves it running,
// and the tick then hides again.
void THintDisplay::TimerTick() {
  HideBalloonHint();
  FTimer->SetEnabled(false);
}
