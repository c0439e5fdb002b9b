// A plain container for other controls. UI thread only.
#pragma once

#include <QFrame>

#include "ui/qt/QtControl.h"

class TQtPanel : public TQtControl<IPanel> {
 public:
  TQtPanel(TQtPlace APlace, const std::string& AName) : TQtControl(std::move(APlace)) { Make<QFrame>(AName); }
};
