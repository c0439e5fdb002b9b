// The credentials question a 401 challenge raises, asked on the UI thread while
// the request blocks a worker, as during a download.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "fixtures/TestServer.h"
#include "transfer/uWinInetRequest.h"
#include "wizard/uCredentialsDialog.h"

namespace {

// Answers the dialog as soon as it shows: fills the fields and presses a button.
void AnswerDialog(const QString& user, const QString& password, const char* button, int& shown) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [=, &shown] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != "CredentialsDialog") return;
    timer->stop();
    timer->deleteLater();
    ++shown;
    dialog->findChild<QLineEdit*>("edUser")->setText(user);
    dialog->findChild<QLineEdit*>("edPassword")->setText(password);
    dialog->findChild<QPushButton*>(button)->click();
  });
  timer->start();
}

}  // namespace

TEST(CredentialsPrompt, AnswersAChallengeOnTheUiThreadForARequestOnAWorker) {
  fixtures::TestServer server;
  server.Set("/private", fixtures::Route{.Body = "secret text", .FaultMode = fixtures::Fault::Challenge,
                                         .User = "till", .Password = "p:ss word"});
  SetCredentialsPrompt(std::make_shared<TCredentialsDialogPrompt>());

  const struct {
    const char* Name;
    const char* Button;
    QString Expected;
    std::size_t Requests;
  } cases[] = {{"send again", "btSendAgain", "secret text", 2}, {"stop", "btStop", "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    server.ClearRequests();
    int shown = 0;
    AnswerDialog("till", "p:ss word", c.Button, shown);
    std::atomic<bool> done{false};
    QString text;
    std::thread worker([&] {
      text = QString::fromStdString(GetUrlText(server.Url("/private")));
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text, c.Expected);
    // "Stop" sends nothing more; "Send again" ends with a request that carries the credentials.
    const auto requests = server.RequestsFor("/private");
    ASSERT_GE(requests.size(), c.Requests);
    if (c.Requests == 1) {
      EXPECT_EQ(requests.size(), 1u);
    }
    EXPECT_EQ(!requests.back().Header("Authorization").empty(), c.Requests > 1);
  }
  SetCredentialsPrompt(nullptr);
}
