// A bar that moves without a value while something runs: a marquee progress
// bar (PBS_MARQUEE). With a skin that styles its section ("GAUGE") the bar
// and its background take the skin's colours. UI thread only.
#pragma once

#include "ui/win32/WinControl.h"

class TWinMarquee : public TWinControl<IMarquee> {
 public:
  TWinMarquee(TWinPlace APlace, const std::string& AName);
  void Restyle() override;
};
