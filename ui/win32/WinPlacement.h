// Where a top-level window first appears: centred on the work area of its
// monitor, or on another window and kept on that window's monitor. The
// window's frame counts, as it does on screen. UI thread.
#pragma once

#include <windows.h>

void CentreOnScreen(HWND AWindow);
// Moved inside the work area of AMain's monitor where it would reach past it.
void CentreOnWindow(HWND AWindow, HWND AMain);
// Moved, and shrunk where larger, into the work area of its monitor.
void KeepInsideWorkArea(HWND AWindow);
// ASize, in device pixels, shrunk to the work area of AWindow's monitor.
void FitIntoWorkArea(HWND AWindow, SIZE& ASize);
