// Helpers of the Qt backend's tests: waits on conditions with a hang guard,
// and a form on the backend with the handles the tests need.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/qt/QtControlCore.h"
#include "ui/qt/QtUi.h"

// Handles events until APredicate holds; false when it still does not after a
// generous time, so a hang fails the test instead of the suite.
inline bool WaitUntil(const std::function<bool()>& APredicate) {
  QElapsedTimer clock;
  clock.start();
  while (!APredicate()) {
    if (clock.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

template <class TWidget = QWidget>
TWidget* W(const IControl* AControl) {
  return qobject_cast<TWidget*>(QtWidgetOf(AControl));
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { Form = Ui.CreateForm("fmTest"); }
  void TearDown() override { Form.reset(); }
  QWidget* Window() const { return QtWidgetOf(Form.get()); }

  TQtUi Ui;
  std::unique_ptr<IForm> Form;
};
