// A form's window: the messages it reports after it handled them, closing
// through OnCloseQuery, and modal runs.
#include <stdexcept>
#include <thread>

#include "WinTestSupport.h"
#include "ui/win32/WinMessageLoop.h"

namespace {

// Drives a real native window: messages go in through Win32 calls, and results are read from the
// form's properties and from Win32 state. FormTest supplies Form, Ui and Window(), and SetUp gives
// the form a fixed client size. A modal test hands its action to RunModal, which queues it on Loop
// and then blocks in ShowModal, so the action runs inside the modal loop and has to end it.
class WindowTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Form->SetClientSize(300, 200);
  }
  // Runs AInside from within the modal run; a run that does not end within
  // the hang guard is ended by hiding the window, and fails the test.
  TModalResult RunModal(std::function<void()> AInside) {
    // Must be queued before ShowModal, which does not return until the run is over.
    Loop.Post(std::move(AInside));
    std::unique_ptr<ITimer> guard = Loop.CreateTimer([this] {
      ADD_FAILURE() << "the modal run did not end";
      ShowWindow(Window(), SW_HIDE);
    });
    guard->SetInterval(60000);
    guard->SetEnabled(true);
    return Form->ShowModal();
  }

  TWinMessageLoop Loop;
};

TEST_F(WindowTest, ReportsTheMessagesTheHintWatchesAfterTheyWereHandled) {
  IButton* button = Form->CreateButton(nullptr, "btDownload");
  ShowActive();
  std::vector<std::uint32_t> messages;
  bool minimised = false;
  Form->OnWindowMessage = [&](std::uint32_t AMessage) {
    messages.push_back(AMessage);
    // Sampled inside the callback, because after SendMessageW returns the window would be
    // minimised whichever came first.
    if (AMessage == WinMsg::SysCommand) minimised = IsIconic(Window()) != FALSE;
  };

  RECT rect{};
  SendMessageW(Window(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(messages, std::vector<std::uint32_t>{WinMsg::Moving});

  // The form's own focus goes to one of its controls.
  messages.clear();
  // Sent after the clear, so the list also shows that gaining focus reports nothing; only the move
  // to the button does.
  SetFocus(Window());
  button->SetFocus();
  EXPECT_EQ(messages, std::vector<std::uint32_t>{WinMsg::KillFocus});

  // Another thread's window takes the activation: that is another application's.
  messages.clear();
  // Manual reset keeps the event signalled, so the thread sees it even if it is set before the
  // wait starts.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([done] {
    HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    // With one handle, WAIT_OBJECT_0 + 1 means input arrived, while the event or the time-out ends
    // the loop. The inner loop empties the queue because the wait wakes for new input only.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DestroyWindow(window);
  });
  // Kept in a variable so the thread is joined before ASSERT_TRUE can leave the test; destroying a
  // joinable std::thread terminates the process.
  const bool reported = WaitUntil([&] { return !messages.empty(); });
  SetEvent(done);
  other.join();
  CloseHandle(done);
  ASSERT_TRUE(reported);
  EXPECT_EQ(messages.front(), WinMsg::ActivateApp);

  messages.clear();
  SendMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(messages, std::vector<std::uint32_t>{WinMsg::SysCommand});
  EXPECT_TRUE(minimised) << "reported once the window was minimised";
}

TEST_F(WindowTest, CloseAndTheCloseBoxAskFirst) {
  int asked = 0;
  bool agree = false;
  Form->OnCloseQuery = [&] {
    ++asked;
    return agree;
  };
  const struct {
    const char* Name;
    std::function<void()> Close;
  } cases[] = {{"Close()", [this] { Form->Close(); }},
               {"close box", [this] { SendMessageW(Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both are reset per case, since the previous case ends with two questions asked and agree
    // true.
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
    EXPECT_TRUE(IsWindow(Window())) << "hidden, not destroyed";
  }
}

TEST_F(WindowTest, AFailingCloseQueryKeepsTheWindow) {
  // The exception must stay inside Close(), and the failed question counts as a refusal.
  Form->OnCloseQuery = []() -> bool { throw std::runtime_error("close query failed"); };
  Form->Show();
  Form->Close();
  EXPECT_TRUE(Form->Visible());
}

TEST_F(WindowTest, ShowModalRunsUntilAResultOrAClose) {
  std::unique_ptr<IForm> main = Ui.CreateForm("fmMain");
  main->Show();
  // Set before the run, as the modal form is expected to take this form as its owner and disable
  // it.
  Ui.SetMainForm(main.get());
  EXPECT_EQ(RunModal([&] {
              EXPECT_FALSE(IsWindowEnabled(H(main.get()))) << "the main form waits";
              EXPECT_EQ(GetWindow(Window(), GW_OWNER), H(main.get()));
              Form->SetModalResult(TModalResult::mrOk);
            }),
            TModalResult::mrOk);
  EXPECT_FALSE(Form->Visible());
  EXPECT_TRUE(IsWindowEnabled(H(main.get())));

  EXPECT_EQ(RunModal([this] { SendMessageW(Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }), TModalResult::mrCancel);
  EXPECT_TRUE(IsWindowEnabled(H(main.get())));

  // A result the close query refuses does not end the run.
  int asked = 0;
  // The first question gives 1 > 1, a refusal; the second gives 2 > 1 and lets the form close.
  Form->OnCloseQuery = [&asked] { return ++asked > 1; };
  EXPECT_EQ(RunModal([this] {
              Form->SetModalResult(TModalResult::mrOk);
              EXPECT_TRUE(Form->Visible());
              // Posted rather than set here, so it only runs if the modal loop survived the
              // refusal.
              Loop.Post([this] { Form->SetModalResult(TModalResult::mrOk); });
            }),
            TModalResult::mrOk);
  EXPECT_EQ(asked, 2);
  // Ui holds a raw pointer to main, which is destroyed when this body ends.
  Ui.SetMainForm(nullptr);
}

TEST_F(WindowTest, AWindowOnScreenCannotBecomeModal) {
  Form->Show();
  EXPECT_THROW(Form->ShowModal(), std::logic_error);
}

}  // namespace
