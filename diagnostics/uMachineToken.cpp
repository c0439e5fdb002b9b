#include "diagnostics/uMachineToken.h"

#include <unistd.h>

#include <QFile>
#include <QMessageAuthenticationCode>

#include "diagnostics/uLog.h"

namespace {

// Keys the derivation to this application: the same machine gives other
// programs, and anyone holding our token, nothing to match against its id.
constexpr char kApplicationKey[] = "a80561f79d76c560c645e5b09898255c:tillwright-setup-client";

QByteArray ReadFirstLine(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readLine(256).trimmed();
}

QByteArray FallbackSeed() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return QByteArray("host:") + host + ":" + GetSystemVolumeSerial().toLatin1();
}

}  // namespace

QString MachineClientTokenFor(const QByteArray& AMachineId) {
  const QByteArray id = AMachineId.trimmed();
  const QByteArray seed = id.isEmpty() ? FallbackSeed() : QByteArray("machine-id:") + id;
  const QByteArray mac =
      QMessageAuthenticationCode::hash(seed, QByteArray(kApplicationKey), QCryptographicHash::Sha256);
  return QString::fromLatin1(mac.left(16).toHex());
}

QString GetMachineClientToken() {
  QByteArray id = ReadFirstLine("/etc/machine-id");
  // Older systems keep the id only where D-Bus put it.
  if (id.isEmpty()) id = ReadFirstLine("/var/lib/dbus/machine-id");
  return MachineClientTokenFor(id);
}
