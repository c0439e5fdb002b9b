// A check box; OnClick follows the user's click or blank key, not a change in
// code. UI thread only.
#pragma once

#include <QCheckBox>

#include "ui/qt/QtControl.h"

class TQtCheckBox : public TQtControl<ICheckBox> {
 public:
  TQtCheckBox(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
    FBox = Make<QCheckBox>(AName);
  }
  bool Checked() const override { return FBox->isChecked(); }
  void SetChecked(bool AChecked) override { FBox->setChecked(AChecked); }
  void SetCaption(const std::string& ACaption) override { FBox->setText(QString::fromStdString(ACaption)); }

 private:
  QCheckBox* FBox;
};
