// A gauge that shows its progress as a percentage and a suffix, centred. A
// progress beyond the range is kept at its end; a maximum of 0 or less shows
// an empty gauge at 0 (Qt would make it a moving busy bar). UI thread only.
#pragma once

#include <QProgressBar>

#include "ui/qt/QtControl.h"

class TGaugeBar;

class TQtGauge : public TQtControl<IGauge> {
 public:
  TQtGauge(TQtPlace APlace, const std::string& AName);

  int MaxValue() const override { return FMaxValue; }
  void SetMaxValue(int AMaxValue) override;
  int Progress() const override { return FProgress; }
  void SetProgress(int AProgress) override;
  void SetSuffix(const std::string& ASuffix) override;
  void SetTextColorBlack() override;

 private:
  void Update();

  TGaugeBar* FBar;
  int FMaxValue = 100;
  int FProgress = 0;
};
