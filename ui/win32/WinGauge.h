// A gauge that shows its progress as a bar and, centred over it, the share as
// a whole percentage followed by a suffix. A progress beyond the range is kept
// at its end; a maximum of 0 or less shows an empty gauge at 0. Owner-drawn:
// in the skin's colours when it styles the section ("GAUGE": background,
// border, the bar's gradient, the text), else in the system's. UI thread only.
#pragma once

#include "ui/win32/WinControl.h"

class TWinGauge : public TWinControl<IGauge> {
 public:
  TWinGauge(TWinPlace APlace, const std::string& AName);

  int MaxValue() const override { return FMaxValue; }
  void SetMaxValue(int AMaxValue) override;
  int Progress() const override { return FProgress; }
  void SetProgress(int AProgress) override;
  void SetSuffix(const std::string& ASuffix) override;
  void SetTextColorBlack() override;

  // What the gauge writes over its bar.
  std::string Text() const;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) override;
  bool PaintsEverything() const override { return true; }

 private:
  void Update();

  int FMaxValue = 100;
  int FProgress = 0;
  std::string FSuffix;
  bool FTextBlack = false;
};
