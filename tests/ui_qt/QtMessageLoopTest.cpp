// What only Qt's loop has: the shared cases are in tests/ui_contract/MessageLoopContract.cpp.
#include <QObject>
#include <stdexcept>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "ui/EventHandler.h"

namespace {

// Qt hands every event of any object through QCoreApplication::notify, which
// the backend guards; Windows has no such single door to test.
TEST(QtMessageLoopTest, AnExceptionEscapingAnyEventGoesToTheHook) {
  struct TThrower : QObject {
    bool event(QEvent* AEvent) override {
      if (AEvent->type() == QEvent::User) throw std::runtime_error("event handler failed");
      return QObject::event(AEvent);
    }
  } thrower;
  std::vector<std::string> reported;
  TExceptionHook previous =
      SetApplicationExceptionHook([&reported](const std::exception& E) { reported.emplace_back(E.what()); });
  QEvent event(QEvent::User);
  EXPECT_NO_THROW(QCoreApplication::sendEvent(&thrower, &event));
  SetApplicationExceptionHook(previous);
  EXPECT_EQ(reported, std::vector<std::string>{"event handler failed"});
}

}  // namespace
