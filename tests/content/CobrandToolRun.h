// Runs the reseller's stamping tool in-process, as its command line would,
// and reads files back whole: shared by the tool's own suite and the signed
// setup suite.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cobrand/CobrandTool.h"
#include "ui/qt/QtPictureDecoder.h"

struct ToolRun {
  int code;
  QString out, err;
};

inline ToolRun RunTool(const QStringList& args) {
  std::vector<std::string> utf8;
  for (const QString& arg : args) utf8.push_back(arg.toStdString());
  std::ostringstream out, err;
  TQtPictureDecoder pictures;
  const int code = cobrand::RunCobrand(utf8, out, err, pictures);
  return {code, QString::fromStdString(out.str()), QString::fromStdString(err.str())};
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
