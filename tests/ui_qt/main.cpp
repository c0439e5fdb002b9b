#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/qt/QtApplication.h"

int main(int argc, char** argv) {
  // Test discovery runs us without the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  TQtApplication application(argc, argv);
  // Forms come and go; closing one must not end the application.
  TQtApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
