// A plain container for other controls, in its parent's colour. UI thread only.
#pragma once

#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"

class TWinPanel : public TWinControl<IPanel> {
 public:
  TWinPanel(TWinPlace APlace, const std::string& AName) : TWinControl(APlace), FContainer(*this) {
    Make(TWinContainer::ChildClass(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, AName, false);
  }
  TWinContainer* Container() override { return &FContainer; }

 private:
  TWinContainer FContainer;
};
