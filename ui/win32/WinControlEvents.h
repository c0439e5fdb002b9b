// Turns a control's window messages into its handlers (ui/Controls.h), over a
// subclass of its window (its window procedure replaced, the old one called
// for the default handling):
// - a left press reaches OnMouseDown once the control itself took it; a
//   control without clicks of its own (a label, an image, a page) clicks when
//   the press is released over it; OnAfterMessage(WM_LBUTTONUP) comes after
//   the control's own handling of the release, and after its click;
// - a typed character (WM_CHAR) reaches OnKeyPress before the control acts on
//   it; 0 swallows it and a changed one is handled instead. Buttons and check
//   boxes act on the character, not the key: a blank presses them until the
//   key that typed it comes up, and Enter clicks a push button at once;
// - OnAfterMessage(WM_KEYUP) follows the release of Enter or the blank key;
// - a Tab moves the focus to the next control with a tab stop (Shift: the
//   previous), as a dialog would, types no character, and shows the
//   window's focus marks from then on (UISF_HIDEFOCUS cleared);
// - the hand cursor, the hover state of owner-drawn controls, and the parent's
//   alignment when an aligned control moves, resizes, shows or hides;
// - a mark a native control draws over its own picture, in its paint and its
//   print alike, redrawn as the focus or the keyboard cues change.
// Every handler runs through RunEventHandler; the procedure catches the rest.
// UI thread only.
#pragma once

#include <windows.h>

class IWinControl;

void InstallControlEvents(IWinControl& AControl);
void UninstallControlEvents(HWND AWindow);
// The control whose events a window carries; null for any other window, and
// once the control has let go of it (ForgetSubclassedControl). Any thread.
IWinControl* SubclassedControlOf(HWND AWindow);
void ForgetSubclassedControl(HWND AWindow);
