/*
 * Wraps Qt's event delivery in RunEventHandler and loads the form fonts once, skipping files that
 * do not exist.
 */
#include "ui/qt/QtApplication.h"

#include <QFile>
#include <QFontDatabase>
#include <utility>

#include "ui/EventHandler.h"

namespace {

void RegisterFormFonts() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  }
}

}  // namespace

// The fonts come after the base constructor because the font database needs a running application
// object.
TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) { RegisterFormFonts(); }

bool TQtApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  // One pointer in the capture keeps the handler free of a heap allocation per event.
  struct TCall {
    TQtApplication* Self;
    QObject* Receiver;
    QEvent* Event;
    bool Handled = false;
  } call{this, AReceiver, AEvent};
  // An exception leaves Handled false, so Qt is told the event was not handled.
  RunEventHandler([&call] { call.Handled = call.Self->QApplication::notify(call.Receiver, call.Event); });
  return call.Handled;
}
