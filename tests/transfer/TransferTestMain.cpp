#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/qt/QtMessageLoop.h"

int main(int argc, char** argv) {
  // Listing the tests runs this too, without the test's environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The downloader waits and hands off through it, as in the program.
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  SetMessageLoop(nullptr);
  return result;
}
