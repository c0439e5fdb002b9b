// A plain-text label. UI thread only.
#pragma once

#include "ui/qt/QtLabelBase.h"

class TQtLabel : public TQtLabelBase<ILabel> {
 public:
  TQtLabel(TQtPlace APlace, const std::string& AName) : TQtLabelBase(std::move(APlace), AName) {}
};
