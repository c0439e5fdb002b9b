// A plain-text label. UI thread only.
#pragma once

#include "ui/win32/WinLabelBase.h"

class TWinLabel : public TWinLabelBase<ILabel> {
 public:
  TWinLabel(TWinPlace APlace, const std::string& AName) : TWinLabelBase(APlace, AName) {}
};
