// The native window of a TQtForm: hands closing and the window messages the
// rules watch to its form. UI thread only.
#pragma once

#include <QWidget>

#include "ui/qt/ControlWidget.h"

class TQtForm;

class TFormWindow : public TControlWidget<QWidget> {
 public:
  explicit TFormWindow(TQtForm& AForm);

 protected:
  bool event(QEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  TQtForm& FForm;
  bool FPainted = false;
};
