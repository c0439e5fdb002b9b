#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  // Test discovery runs us without the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests re-run this binary; "threadsafe" keeps them off a forked copy of Qt's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
