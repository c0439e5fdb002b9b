// Test entry: the application object and message loop the content classes expect, offscreen.
// Run with "--print-own-cobranding" it prints the co-branding of its own file
// instead, so a test can stamp a copy of this program and ask the copy.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "content/IXmlReader.h"
#include "content/uInstallerCobranding.h"
#include "ui/qt/QtMessageLoop.h"

int main(int argc, char** argv) {
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  if (argc == 2 && std::strcmp(argv[1], "--print-own-cobranding") == 0) {
    TInstallerCobranding* own = GetInstallerCobranding();
    std::printf("%d|%s|%s|%s|%lld\n", own->IsExist() ? 1 : 0, own->CompanyName().c_str(), own->CobranderId().c_str(),
                own->CompanyUrl().c_str(), static_cast<long long>(own->AboutLogo().Size()));
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The ad fetches hand their ads over through it, as in the program.
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  SetMessageLoop(nullptr);
  return result;
}
