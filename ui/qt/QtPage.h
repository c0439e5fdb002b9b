// A page of a page control: a plain widget in the control's stack. UI thread only.
#pragma once

#include "ui/qt/QtControl.h"

class TQtPage : public TQtControl<IPage> {
 public:
  TQtPage(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) { Make<QWidget>(AName); }
};
