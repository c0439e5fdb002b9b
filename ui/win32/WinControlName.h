// Design names on windows, so that tests and tools find a control by the name
// the form gave it: the window carries it as a property (a global atom, which
// other processes read as well) and, where the system supports dynamic
// annotation, as its accessible name. The annotation needs COM on the UI
// thread, so the program joins COM there before it makes its forms; Wine's
// annotation service answers "not implemented". UI thread of the window.
#pragma once

#include <windows.h>

#include <string>

// For a new window, which has no name yet: under Wine each property asked
// for or removed is a round trip to the server, one per control at start.
void SetControlName(HWND AWindow, const std::string& AName);
// Before the window goes: frees the atom and the annotation.
void ClearControlName(HWND AWindow);
// Empty for a window without one.
std::string ControlNameOf(HWND AWindow);
// ARoot itself or the first of its descendants named AName; null when none is.
HWND FindControlWindow(HWND ARoot, const std::string& AName);

// While one lives, the system's accessibility service is made once and kept
// for every control that names itself, rather than made again for each: a
// COM object from the registry costs round trips under Wine. Made by whoever
// holds the UI thread's COM apartment, after joining it, and destroyed before
// leaving it. One at a time; UI thread only.
class TAccessibleNameKeeper {
 public:
  TAccessibleNameKeeper();
  ~TAccessibleNameKeeper();
  TAccessibleNameKeeper(const TAccessibleNameKeeper&) = delete;
  TAccessibleNameKeeper& operator=(const TAccessibleNameKeeper&) = delete;
};
