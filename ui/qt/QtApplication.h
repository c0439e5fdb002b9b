// The application object of the Qt edition. An exception that escapes the
// handling of any event goes through RunEventHandler to the application's
// exception hook instead of ending the program. UI thread only.
#pragma once

#include <QApplication>

class TQtApplication : public QApplication {
 public:
  // Registers the form font Tahoma from fonts-wine, which fontconfig does not
  // search; without it the widgets fall back to the default sans font.
  TQtApplication(int& argc, char** argv);

  bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
