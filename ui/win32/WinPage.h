// A page of a page control: a container that fills its page control and
// shows while it is the active page. UI thread only.
#pragma once

#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"

class TWinPage : public TWinControl<IPage> {
 public:
  // Hidden until its page control shows it.
  TWinPage(TWinPlace APlace, const std::string& AName) : TWinControl(APlace), FContainer(*this) {
    Make(TWinContainer::ChildClass(), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, AName, false);
    ShowWindow(Window(), SW_HIDE);
  }
  TWinContainer* Container() override { return &FContainer; }

 private:
  TWinContainer FContainer;
};
