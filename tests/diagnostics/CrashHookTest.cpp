/*
 * Follows an exception from a Qt button handler through the application's exception hook to the
 * hit that a local HTTP server receives. The fixture starts a real tracker with the curl client,
 * aims it at that server and installs the hook. Tests then cause a failure, wait for the requests
 * to arrive and read their query parameters. The last test goes without the fixture and has no
 * working tracker.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "analytics/curl/uAnalyticsHttpClient.h"
#include "analytics/uGoogleAnalytics.h"
#include "diagnostics/uLog.h"
#include "fixtures/TestServer.h"
#include "platform/Exception.h"
#include "ui/EventHandler.h"
#include "ui/qt/QtApplication.h"

using namespace std::chrono_literals;

namespace {

// A target without a question mark gives an empty query. The marker text for a missing key keeps
// it apart from a key that is there with an empty value.
QString Param(const fixtures::RecordedRequest& r, const char* key) {
  const auto mark = r.Target.find('?');
  const QUrlQuery query(
      QString::fromStdString(r.Target.substr(mark == std::string::npos ? r.Target.size() : mark + 1)));
  return query.hasQueryItem(QLatin1String(key)) ? query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded)
                                                : QStringLiteral("<absent>");
}

class CrashHook : public ::testing::Test {
 protected:
  // The server is a member and already has its port here, which the tracker's options need. The
  // intervals of a few milliseconds keep the waiting in the tests short.
  void SetUp() override {
    server.Set("/collect", {});
    FPreviousClient = SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
    TTrackerOptions options;
    options.CollectionHost = "127.0.0.1:" + std::to_string(server.Port());
    options.Send.IdleInterval = 5ms;
    options.Send.RetryPause = 10ms;
    TTrackerIdentity identity;
    identity.TrackID = "UA-1-1";
    identity.VolumeSerial = "0000ABCD";
    SetAnalyticsTracker(std::make_unique<TGoogleAnalyticTracker>(identity, options));
    // As the wizard installs it.
    SetApplicationExceptionHook([](const std::exception& E) { TExceptionHandler::OnException(nullptr, E); });
  }
  // The hook goes first, so nothing can report through a tracker that is being taken down. The
  // tracker goes while the server, a member destroyed after TearDown, is still there.
  void TearDown() override {
    SetApplicationExceptionHook(nullptr);
    SetAnalyticsTracker(nullptr);
    SetAnalyticsClientFactory(FPreviousClient);
  }
  TAnalyticsClientFactory FPreviousClient = nullptr;
  fixtures::TestServer server;
};

TEST_F(CrashHook, AnExceptionEscapingAButtonHandlerIsReportedOnceAndShowsNothing) {
  QPushButton button(QStringLiteral("Proceed"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    // Only the first click throws. The second one shows that the event loop and the button
    // survived.
    if (++clicks == 1) throw EConvertError("'x' is not a valid integer value");
  });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);

  // Still usable: the same button works, and a later report queues behind the crash.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  GetAnalyticsTracker()->SendEvent(atClose, "after");

  // The wait is for two requests and the check below for exactly two, so a crash reported twice
  // would be noticed. The order shows that the crash went out before the later event.
  ASSERT_TRUE(server.WaitForRequests("/collect", 2, 10s));
  const auto hits = server.RequestsFor("/collect");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(Param(hits[0], "t"), "exception");
  EXPECT_EQ(Param(hits[0], "exd"), "EConvertError");
  EXPECT_EQ(Param(hits[0], "exf"), "1");
  EXPECT_EQ(Param(hits[0], "ea"), "<absent>");
  // The word "valid" occurs in the exception's message, so it must not turn up anywhere in the
  // request.
  EXPECT_EQ(hits[0].Target.find("valid"), std::string::npos) << "the message stays on the machine";
  EXPECT_EQ(Param(hits[1], "el"), "after");
}

TEST_F(CrashHook, ForeignExceptionsAreReportedByTheirTypeName) {
  TExceptionHandler::OnException(nullptr, std::runtime_error("disk on fire"));
  ASSERT_TRUE(server.WaitForRequests("/collect", 1, 10s));
  EXPECT_EQ(Param(server.RequestsFor("/collect")[0], "exd"), "std::runtime_error");
}

TEST(CrashHookWithoutTracker, RaisesNothingWhenNoTrackerCanBeMade) {
  // No constants provider is set, so creating the real tracker fails inside the hook.
  SetAnalyticsTracker(nullptr);
  EXPECT_NO_THROW(TExceptionHandler::OnException(nullptr, EConvertError("x")));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is made, so this has to come first. A
  // platform set by the caller is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TQtApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
