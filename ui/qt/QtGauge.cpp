#include "ui/qt/QtGauge.h"

#include <algorithm>
#include <cstdint>

// The gauge's widget writes its own text: Qt's would read "%p" and its like
// inside the suffix too.
class TGaugeBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  QString text() const override {
    const std::int64_t percent = FMaxValue > 0 ? std::int64_t{FProgress} * 100 / FMaxValue : 0;
    return QString::number(percent) + FSuffix;
  }
  void SetState(int AProgress, int AMaxValue) {
    FProgress = AProgress;
    FMaxValue = AMaxValue;
    // Qt draws an empty range as a busy bar: an empty gauge keeps a range of one.
    setRange(0, std::max(AMaxValue, 1));
    setValue(AProgress);
    update();
  }
  void SetSuffix(const QString& ASuffix) {
    FSuffix = ASuffix;
    update();
  }

 private:
  int FProgress = 0;
  int FMaxValue = 100;
  QString FSuffix;
};

TQtGauge::TQtGauge(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
  FBar = Make<TGaugeBar>(AName);
  FBar->setAlignment(Qt::AlignCenter);
  FBar->setTextVisible(true);
  Update();
}

void TQtGauge::SetMaxValue(int AMaxValue) {
  FMaxValue = AMaxValue;
  Update();
}

void TQtGauge::SetProgress(int AProgress) {
  FProgress = AProgress;
  Update();
}

void TQtGauge::SetSuffix(const std::string& ASuffix) { FBar->SetSuffix(QString::fromStdString(ASuffix)); }

void TQtGauge::SetTextColorBlack() {
  QPalette palette = FBar->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  FBar->setPalette(palette);
}

void TQtGauge::Update() {
  FProgress = std::clamp(FProgress, 0, std::max(FMaxValue, 0));
  FBar->SetState(FProgress, FMaxValue);
}
