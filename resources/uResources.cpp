#include "resources/uResources.h"

#include <QFile>

#include "platform/Exception.h"

QByteArray LoadRCData(const QString& AName) {
  // A bare name only: anything that could walk the resource tree is simply not found.
  if (AName.isEmpty() || AName.contains(QLatin1Char('/')) || AName.contains(QLatin1Char(':')))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(AName));
  QFile file(QStringLiteral(":/") + AName);
  if (!file.open(QIODevice::ReadOnly)) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(AName));
  return file.readAll();
}
