// A form's window on every backend: the messages it reports after it handled
// them, closing through OnCloseQuery, and modal runs.
#include <stdexcept>

#include "UiContract.h"
#include "platform/Exception.h"

namespace {

class WindowContract : public FormContractTest {
 protected:
  void SetUp() override {
    FormContractTest::SetUp();
    if (IsSkipped()) return;
    FLoop = Backend().CreateMessageLoop();
    FPrevious = SetMessageLoop(FLoop.get());
    Form->SetClientSize(300, 200);
  }
  void TearDown() override {
    FormContractTest::TearDown();
    SetMessageLoop(FPrevious);
  }
  // Runs AInside from within the modal run; a run that does not end within
  // the hang guard is ended by hiding the window, and fails the case.
  TModalResult RunModal(std::function<void()> AInside) {
    FLoop->Post(std::move(AInside));
    std::unique_ptr<ITimer> guard = FLoop->CreateTimer([this] {
      ADD_FAILURE() << "the modal run did not end";
      Form->Hide();
    });
    guard->SetInterval(60000);
    guard->SetEnabled(true);
    return Form->ShowModal();
  }
  void Post(std::function<void()> AFunction) { FLoop->Post(std::move(AFunction)); }

 private:
  std::unique_ptr<IMessageLoop> FLoop;
  IMessageLoop* FPrevious = nullptr;
};

TEST_P(WindowContract, ReportsTheMessagesTheHintWatchesAfterTheyWereHandled) {
  Form->CreateButton(nullptr, "btDownload");
  Form->Show();
  std::vector<std::uint32_t> messages;
  Form->OnWindowMessage = [&](std::uint32_t AMessage) { messages.push_back(AMessage); };
  for (const std::uint32_t message : {WinMsg::Moving, WinMsg::KillFocus, WinMsg::ActivateApp, WinMsg::SysCommand}) {
    SCOPED_TRACE(message);
    messages.clear();
    // The backend checks the window's state from inside the handler's report.
    EXPECT_TRUE(Backend().Provoke(Form.get(), message)) << "reported before the window got there";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), message);
    if (message != WinMsg::ActivateApp)
      EXPECT_EQ(messages, std::vector<std::uint32_t>{message});
    else
      // Another application's activation takes the focus too.
      for (const std::uint32_t also : messages) EXPECT_TRUE(also == message || also == WinMsg::KillFocus) << also;
  }
}

TEST_P(WindowContract, CloseAndTheCloseBoxAskFirst) {
  int asked = 0;
  bool agree = false;
  Form->OnCloseQuery = [&] {
    ++asked;
    return agree;
  };
  const struct {
    const char* Name;
    std::function<void()> Close;
  } cases[] = {{"Close()", [this] { Form->Close(); }}, {"close box", [this] { Backend().ClickCloseBox(Form.get()); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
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
    // Hidden, not destroyed: it can come back.
    Form->Show();
    EXPECT_TRUE(Backend().OnScreen(Form.get()));
    Form->Hide();
  }
}

TEST_P(WindowContract, AFailingCloseQueryKeepsTheWindow) {
  Form->OnCloseQuery = []() -> bool { throw std::runtime_error("close query failed"); };
  Form->Show();
  Form->Close();
  EXPECT_TRUE(Form->Visible());
}

TEST_P(WindowContract, ShowModalRunsUntilAResultOrAClose) {
  std::unique_ptr<IForm> main = Ui().CreateForm("fmMain");
  main->Show();
  Ui().SetMainForm(main.get());
  EXPECT_EQ(RunModal([&] {
              EXPECT_TRUE(Backend().RunsModallyOver(Form.get(), main.get())) << "the main form waits";
              Form->SetModalResult(TModalResult::mrOk);
            }),
            TModalResult::mrOk);
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(Backend().RunsModallyOver(Form.get(), main.get()));

  EXPECT_EQ(RunModal([this] { Backend().ClickCloseBox(Form.get()); }), TModalResult::mrCancel);
  EXPECT_FALSE(Backend().RunsModallyOver(Form.get(), main.get()));

  // A result the close query refuses does not end the run.
  int asked = 0;
  Form->OnCloseQuery = [&asked] { return ++asked > 1; };
  EXPECT_EQ(RunModal([this] {
              Form->SetModalResult(TModalResult::mrOk);
              EXPECT_TRUE(Form->Visible());
              Post([this] { Form->SetModalResult(TModalResult::mrOk); });
            }),
            TModalResult::mrOk);
  EXPECT_EQ(asked, 2);
  Ui().SetMainForm(nullptr);
}

TEST_P(WindowContract, AWindowOnScreenCannotBecomeModal) {
  Form->Show();
  EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

TW_UI_CONTRACT(WindowContract);

}  // namespace
