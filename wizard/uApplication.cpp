#include "wizard/uApplication.h"

#include <QFile>
#include <QFontDatabase>

#include "ui/EventHandler.h"

namespace {

TApplication::TExceptionHook& Hook() {
  static TApplication::TExceptionHook hook;
  return hook;
}

QString& ApplicationTitle() {
  static QString title;
  return title;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    HandleException(receiver, e);
  } catch (...) {
    // Stands for anything thrown that is not a std::exception, so the hook still
    // learns that something escaped.
    HandleException(receiver, EUnknownException("unknown exception"));
  }
  return false;
}

void TApplication::SetOnException(TExceptionHook hook) { Hook() = std::move(hook); }

void TApplication::SetTitle(const QString& ATitle) { ApplicationTitle() = ATitle; }

QString TApplication::Title() { return ApplicationTitle(); }

void TApplication::HandleException(QObject* receiver, const std::exception& e) {
  if (!Hook()) return;
  // The hook must not take the application down with a second exception.
  try {
    Hook()(receiver, e);
  } catch (...) {
  }
}

void TApplication::RegisterFormFonts() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  static const char* const kFonts[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};
  for (const char* path : kFonts) {
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
  }
}
