// The program's application object. An exception that escapes an event handler
// is caught here and handed to the exception hook instead of ending the program;
// with no hook set it is dropped. UI thread only.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  using TExceptionHook = std::function<void(QObject* Sender, const std::exception& E)>;

  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Process-wide, so it holds whichever application object runs the loop.
  static void SetOnException(TExceptionHook hook);

  // The application's title (the main window's), for boxes without a parent.
  // Deliberately not Qt's application display name, which the platform would
  // append to the title of every other window.
  static void SetTitle(const QString& ATitle);
  static QString Title();

  // Registers the form font Tahoma from fonts-wine, which fontconfig does not
  // search; without it the widgets fall back to the default sans font.
  static void RegisterFormFonts();

 private:
  static void HandleException(QObject* receiver, const std::exception& e);
};
