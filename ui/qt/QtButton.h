// A push button. As on Windows, Enter pushes the focused button; the blank key
// pushes it when released. UI thread only.
#pragma once

#include <QPushButton>

#include "ui/qt/QtControl.h"

class TQtButton : public TQtControl<IButton> {
 public:
  TQtButton(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) {
    FButton = Make<QPushButton>(AName);
    FButton->setAutoDefault(true);
  }
  std::string Caption() const override { return FButton->text().toStdString(); }
  void SetCaption(const std::string& ACaption) override { FButton->setText(QString::fromStdString(ACaption)); }

 private:
  QPushButton* FButton;
};
