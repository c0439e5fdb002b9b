// The application's title (the main window's), for boxes without a parent.
// Deliberately not Qt's application display name, which the platform would
// append to the title of every other window. The application object itself is
// the Qt backend's TQtApplication. UI thread only.
#pragma once

#include <QString>

class TApplication {
 public:
  static void SetTitle(const QString& ATitle);
  static QString Title();
};
