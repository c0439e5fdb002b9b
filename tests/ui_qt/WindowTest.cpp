// A form's window: the messages it reports after Qt handled them, closing
// through OnCloseQuery, and modal runs.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <stdexcept>

#include "QtTestSupport.h"
#include "platform/Exception.h"

namespace {

// ShowModal blocks its caller, so whatever a test does during a modal run has to be queued
// beforehand; RunModal does that and arms FGuard around the run.
class WindowTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Form->SetClientSize(300, 200);
    // Ends a modal run that a broken test would leave running.
    FGuard.setSingleShot(true);
    QObject::connect(&FGuard, &QTimer::timeout, [this] {
      ADD_FAILURE() << "the modal run did not end";
      Window()->hide();
    });
  }
  // The zero timer cannot fire until an event loop turns, so AInside runs inside the modal run
  // rather than before it. The guard is stopped as soon as ShowModal returns, so it cannot hide
  // the window during a later step.
  TModalResult RunModal(std::function<void()> AInside) {
    QTimer::singleShot(0, Window(), std::move(AInside));
    FGuard.start(60000);
    const TModalResult result = Form->ShowModal();
    FGuard.stop();
    return result;
  }

 private:
  QTimer FGuard;
};

TEST_F(WindowTest, ReportsTheMessagesTheHintWatchesAfterQtHandledThem) {
  Form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
  std::vector<std::uint32_t> messages;
  QPoint movedTo;
  bool minimised = false;
  // The handler samples the window's position and state at the moment of the report; reading them
  // after the fact would not show that Qt had already applied the change.
  Form->OnWindowMessage = [&](std::uint32_t AMessage) {
    messages.push_back(AMessage);
    if (AMessage == WinMsg::Moving) movedTo = Window()->pos();
    if (AMessage == WinMsg::SysCommand) minimised = Window()->isMinimized();
  };

  Window()->move(210, 140);
  ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages, std::vector<std::uint32_t>{WinMsg::Moving});
  EXPECT_EQ(movedTo, QPoint(210, 140)) << "reported once the window stands there";

  messages.clear();
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(Window(), &deactivate);
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  Window()->setWindowState(Qt::WindowMinimized);
  // No wait here: all three reports must have arrived, in this order, by the time the statements
  // above return.
  EXPECT_EQ(messages, (std::vector<std::uint32_t>{WinMsg::KillFocus, WinMsg::ActivateApp, WinMsg::SysCommand}));
  EXPECT_TRUE(minimised);
}

TEST_F(WindowTest, CloseAndTheCloseBoxAskFirst) {
  int asked = 0;
  bool agree = false;
  Form->OnCloseQuery = [&] {
    ++asked;
    return agree;
  };
  // Both ways of closing go through the same two rounds: a refusal that leaves the form visible,
  // then an agreement that hides it.
  const struct {
    const char* Name;
    std::function<void()> Close;
  } cases[] = {{"Close()", [this] { Form->Close(); }}, {"close box", [this] { Window()->windowHandle()->close(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The previous case leaves asked at 2 and agree at true, so both start afresh.
    asked = 0;
    agree = false;
    Form->Show();
    c.Close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Form->Visible()) << "refused";
    agree = true;
    c.Close();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(Form->Visible());
  }
}

TEST_F(WindowTest, AFailingCloseQueryKeepsTheWindow) {
  // The return type is spelled out because a lambda that only throws would deduce void, which
  // cannot serve as a bool query.
  Form->OnCloseQuery = []() -> bool { throw std::runtime_error("close query failed"); };
  Form->Show();
  Form->Close();
  EXPECT_TRUE(Form->Visible());
}

TEST_F(WindowTest, ShowModalRunsUntilAResultOrAClose) {
  EXPECT_EQ(RunModal([this] {
              EXPECT_TRUE(Window()->isModal());
              Form->SetModalResult(TModalResult::mrOk);
            }),
            TModalResult::mrOk);
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(Window()->isModal());

  EXPECT_EQ(RunModal([this] { Window()->windowHandle()->close(); }), TModalResult::mrCancel);

  // A result the close query refuses does not end the run.
  int asked = 0;
  // The first query compares 1 > 1 and refuses, the second 2 > 1 and agrees.
  Form->OnCloseQuery = [&asked] { return ++asked > 1; };
  EXPECT_EQ(RunModal([this] {
              Form->SetModalResult(TModalResult::mrOk);
              EXPECT_TRUE(Form->Visible());
              // Queued for a later turn of the loop, so the second result is set only after the
              // refused one has been fully dealt with.
              QTimer::singleShot(0, Window(), [this] { Form->SetModalResult(TModalResult::mrOk); });
            }),
            TModalResult::mrOk);
  EXPECT_EQ(asked, 2);
}

TEST_F(WindowTest, AWindowOnScreenCannotBecomeModal) {
  Form->Show();
  // Called directly, without RunModal, since the exception is expected instead of a run.
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

}  // namespace
