#include "platform/OpenUrl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

bool IsWebAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();  // QUrl keeps schemes in lower case
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool OpenWebAddress(const QString& address) {
  if (!IsWebAddress(address)) return false;
  // The desktop services need a GUI application to reach the desktop's browser.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}
