// The Qt edition's OpenWebAddress: the desktop services hand the address to
// the user's browser.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/OpenUrl.h"

bool OpenWebAddress(const std::string& AAddress) {
  if (!IsWebAddress(AAddress)) return false;
  // The desktop services need a GUI application to reach the desktop's browser.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(AAddress), QUrl::StrictMode));
}
