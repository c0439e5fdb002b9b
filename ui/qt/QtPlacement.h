// Where a window first appears. UI thread only.
#pragma once

class QWidget;

// The window, frame and all once it has one, centred on its screen's work area.
void CentreOnScreen(QWidget& AWindow);
// Centred on AMain, but never with the title bar off the top or left of the
// screen, and kept stacked above AMain under a window manager.
void CentreOnWindow(QWidget& AWindow, QWidget& AMain);
