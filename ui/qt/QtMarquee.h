// A bar that moves without a value: Qt's busy progress bar. UI thread only.
#pragma once

#include <QProgressBar>

#include "ui/qt/QtControl.h"

class TQtMarquee : public TQtControl<IMarquee> {
 public:
  TQtMarquee(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
    QProgressBar* bar = Make<QProgressBar>(AName);
    // An empty range makes the bar a moving marquee.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
  }
};
