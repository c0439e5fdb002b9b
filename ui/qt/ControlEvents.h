// Turns a widget's Qt events into its control's handlers (OnClick,
// OnMouseDown, OnKeyPress, OnAfterMessage) the way the Win32 edition's window
// procedures deliver them: a mouse message stays with the control it hit, a
// typed character reaches only the focused control, and the "after" report
// comes once the control itself has acted. Every handler runs through
// RunEventHandler. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>

#include "ui/Controls.h"

class QKeyEvent;

class TControlEvents {
 public:
  // The widget's own handling of an event, reached past the event hooks.
  using TBaseEvent = bool (*)(QWidget* AWidget, QEvent* AEvent);

  // AClickable: the widget has no click of its own (a push button or check box
  // has), so a left press and release on it make one.
  TControlEvents(IControl& AControl, bool AClickable);

  bool Dispatch(QWidget* AWidget, QEvent* AEvent, TBaseEvent ABase);
  // Handlers of this control: only OnClick comes from elsewhere (a button's signal).
  void Click();

 private:
  bool MousePress(QWidget* AWidget, QMouseEvent* AEvent, TBaseEvent ABase);
  bool MouseRelease(QWidget* AWidget, QMouseEvent* AEvent, TBaseEvent ABase);
  bool KeyPress(QWidget* AWidget, QKeyEvent* AEvent, TBaseEvent ABase);
  bool KeyRelease(QWidget* AWidget, QKeyEvent* AEvent, TBaseEvent ABase);

  IControl& FControl;
  const bool FClickable;
  bool FPressed = false;
  // Keys whose character a handler swallowed (0) or changed (the Qt key the
  // widget got instead), so that their release follows the same way.
  std::map<int, int> FReplacedKeys;
};

// The character a key press types, as a Windows WM_CHAR would carry it
// ('\r' for Enter); false for keys that type none (Tab moves the focus).
bool TypedCharOf(const QKeyEvent& AKey, char& AChar);
// The Qt key that types AChar, and the Qt key of a Windows virtual key.
int QtKeyOfChar(char AChar);
int QtKeyOfVirtualKey(int AVirtualKey);
// The Windows virtual key of a Qt key the rules watch (Enter, Space, Tab); 0 for others.
int VirtualKeyOfQtKey(int AKey);
