#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "content/IXmlReader.h"
#include "tools/cobrand/CobrandTool.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  QTextStream out(stdout);
  QTextStream err(stderr);
  return cobrand::RunCobrand(app.arguments().mid(1), out, err);
}
