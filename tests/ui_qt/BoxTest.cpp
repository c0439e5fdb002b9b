// What only Qt's boxes have. The decoder's cases are in
// tests/content/PictureDecoderContractTest.cpp.
#include <QGuiApplication>

#include "QtTestSupport.h"

namespace {

// Qt appends an application display name to every window's title; the
// application's title must not become one. (The boxes' shared cases are in
// tests/ui_contract/BoxContract.cpp.)
TEST(BoxTest, TheApplicationsTitleLeavesQtsDisplayNameAlone) {
  const QString displayName = QGuiApplication::applicationDisplayName();
  TQtUi ui;
  ui.SetApplicationTitle("Update - Tillwright for Quayline");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
}

}  // namespace
