// The Linux edition's LoadResourceBytes: the resources are compiled into the
// program by Qt's resource compiler, under their bare names.
#include <QFile>

#include "platform/Exception.h"
#include "platform/Resources.h"

std::string LoadResourceBytes(const std::string& AName) {
  // A bare name only: anything that could walk the resource tree is simply not found.
  if (AName.empty() || AName.find_first_of("/:") != std::string::npos)
    throw EResNotFound("Resource " + AName + " not found");
  QFile file(QStringLiteral(":/") + QString::fromStdString(AName));
  if (!file.open(QIODevice::ReadOnly)) throw EResNotFound("Resource " + AName + " not found");
  return file.readAll().toStdString();
}
