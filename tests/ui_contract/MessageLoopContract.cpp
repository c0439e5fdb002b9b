// The message loop of every backend: calls posted from workers, hand-offs and
// their failures, nested waits, and timers.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "UiContract.h"
#include "fixtures/CountingLoop.h"
#include "ui/EventHandler.h"

namespace {

class MessageLoopContract : public UiContractTest {
 protected:
  void SetUp() override {
    UiContractTest::SetUp();
    if (IsSkipped()) return;
    Loop = Backend().CreateMessageLoop();
    FPrevious = SetMessageLoop(Loop.get());
  }
  void TearDown() override {
    if (Worker.joinable()) Worker.join();
    SetMessageLoop(FPrevious);
    UiContractTest::TearDown();
  }

  std::unique_ptr<IMessageLoop> Loop;
  std::thread Worker;

 private:
  IMessageLoop* FPrevious = nullptr;
};

TEST_P(MessageLoopContract, CallsPostedFromAWorkerRunOnTheUiThreadInOrder) {
  // Windows drops posted messages beyond 10000 in a queue, but Wine's queue
  // takes any number, so that limit cannot be reached here; enough calls to
  // show the order, and quick.
  constexpr int kCalls = 2000;
  std::vector<int> order;
  std::atomic<int> offThread{0};
  const std::thread::id ui = std::this_thread::get_id();
  Worker = std::thread([&] {
    for (int i = 0; i < kCalls; ++i)
      MessageLoop().Post([&order, &offThread, ui, i] {
        if (std::this_thread::get_id() != ui) ++offThread;
        order.push_back(i);
      });
  });
  WaitHandlingMessages([&] { return order.size() == kCalls; });
  Worker.join();
  EXPECT_EQ(offThread, 0);
  for (int i = 0; i < kCalls; ++i) ASSERT_EQ(order[i], i);
}

TEST_P(MessageLoopContract, KnowsWhichThreadIsTheUiThread) {
  EXPECT_TRUE(Loop->IsUiThread());
  bool onWorker = true;
  Worker = std::thread([&] { onWorker = Loop->IsUiThread(); });
  Worker.join();
  EXPECT_FALSE(onWorker);
}

TEST_P(MessageLoopContract, SynchronizeBringsAnExceptionBackToTheWorker) {
  std::atomic<bool> done{false};
  std::string caught;
  std::thread::id ranOn;
  Worker = std::thread([&] {
    try {
      Synchronize([&ranOn] {
        ranOn = std::this_thread::get_id();
        throw std::invalid_argument("bad value on the UI thread");
      });
    } catch (const std::invalid_argument& e) {
      caught = e.what();
    }
    done = true;
    MessageLoop().Post([] {});
  });
  WaitHandlingMessages([&] { return done.load(); });
  Worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(caught, "bad value on the UI thread");
}

TEST_P(MessageLoopContract, ACallPostedInsideAnotherCallsNestedWaitStillRuns) {
  // A hand-off whose call waits in a nested loop, as a modal box does, must
  // not hold back the calls queued after it.
  bool second = false, firstEnded = false, gaveUp = false;
  // Held back, the second call would never come: the guard ends the nested wait.
  std::unique_ptr<ITimer> guard = Loop->CreateTimer([&gaveUp] { gaveUp = true; });
  guard->SetInterval(60000);
  guard->SetEnabled(true);
  Loop->Post([&] {
    WaitHandlingMessages([&] { return second || gaveUp; });
    firstEnded = true;
  });
  Loop->Post([&] { second = true; });
  WaitHandlingMessages([&] { return firstEnded; });
  EXPECT_FALSE(gaveUp) << "the second call waited for the first to end";
  EXPECT_TRUE(second);
}

TEST_P(MessageLoopContract, AHandOffQueuedWhenTheLoopGoesRaisesInTheWorker) {
  TCountingLoop counting(*Loop);
  SetMessageLoop(&counting);
  bool ran = false, failed = false;
  Worker = std::thread([&] {
    try {
      Synchronize([&ran] { ran = true; });
    } catch (const EThreadHandOff&) {
      failed = true;
    }
  });
  ASSERT_TRUE(counting.WaitForPosts(1));
  SetMessageLoop(nullptr);
  Loop.reset();
  Worker.join();
  EXPECT_TRUE(failed);
  EXPECT_FALSE(ran);
  // Nothing of the dropped call is left to run later.
  HandleWaitingMessages();
  EXPECT_FALSE(ran);
}

TEST_P(MessageLoopContract, APostedCallsExceptionGoesToTheHook) {
  std::vector<std::string> reported;
  TExceptionHook previous =
      SetApplicationExceptionHook([&reported](const std::exception& E) { reported.emplace_back(E.what()); });
  bool after = false;
  Loop->Post([] { throw std::runtime_error("posted call failed"); });
  Loop->Post([&after] { after = true; });
  WaitHandlingMessages([&] { return after; });
  SetApplicationExceptionHook(previous);
  EXPECT_EQ(reported, std::vector<std::string>{"posted call failed"});
}

TEST_P(MessageLoopContract, ProcessMessagesHandlesWhatWaitsAndReturns) {
  int runs = 0;
  Loop->Post([&runs] { ++runs; });
  Loop->Post([&runs] { ++runs; });
  Loop->ProcessMessages();
  EXPECT_EQ(runs, 2);
  Loop->ProcessMessages();
  EXPECT_EQ(runs, 2);
}

TEST_P(MessageLoopContract, TimersTickWhileEnabledWithANonZeroInterval) {
  int ticks = 0, idleTicks = 0;
  std::unique_ptr<ITimer> timer = Loop->CreateTimer([&ticks] { ++ticks; });
  std::unique_ptr<ITimer> idle = Loop->CreateTimer([&idleTicks] { ++idleTicks; });
  EXPECT_FALSE(timer->Enabled());
  timer->SetInterval(5);
  EXPECT_EQ(timer->Interval(), 5);
  idle->SetInterval(0);
  idle->SetEnabled(true);
  EXPECT_TRUE(idle->Enabled());
  Loop->ProcessMessages();
  EXPECT_EQ(ticks, 0) << "made disabled";
  timer->SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 5; }));
  EXPECT_EQ(idleTicks, 0) << "an interval of 0 never ticks";

  timer->SetEnabled(false);
  const int stoppedAt = ticks;
  idle->SetInterval(5);
  ASSERT_TRUE(WaitUntil([&] { return idleTicks >= 5; }));
  EXPECT_EQ(ticks, stoppedAt);
}

TEST_P(MessageLoopContract, ANewIntervalTakesOverARunningTimer) {
  int ticks = 0;
  std::unique_ptr<ITimer> timer = Loop->CreateTimer([&ticks] { ++ticks; });
  timer->SetInterval(3600 * 1000);
  timer->SetEnabled(true);
  timer->SetInterval(1);
  // Within the hang guard only if the hour's interval is gone.
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(timer->Enabled());
}

TEST_P(MessageLoopContract, DisablingDropsATickThatIsDue) {
  int ticks = 0;
  std::unique_ptr<ITimer> timer = Loop->CreateTimer([&ticks] { ++ticks; });
  timer->SetInterval(1);
  timer->SetEnabled(true);
  // The tick falls due while the UI thread is busy.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  timer->SetEnabled(false);
  Loop->ProcessMessages();
  EXPECT_EQ(ticks, 0);
  // Enabled again, it starts a fresh interval: a tick of the earlier start is gone.
  timer->SetInterval(3600 * 1000);
  timer->SetEnabled(true);
  Loop->ProcessMessages();
  EXPECT_EQ(ticks, 0);
}

TEST_P(MessageLoopContract, ATimerMayBeDestroyedFromItsOwnTick) {
  int ticks = 0;
  std::unique_ptr<ITimer> timer;
  timer = Loop->CreateTimer([&] {
    timer.reset();
    // The handler still runs, though its timer is gone.
    ++ticks;
  });
  timer->SetInterval(1);
  timer->SetEnabled(true);
  ASSERT_TRUE(WaitUntil([&] { return timer == nullptr; }));
  Loop->ProcessMessages();
  EXPECT_EQ(ticks, 1);
}

TEST_P(MessageLoopContract, ATimerThatOutlivesItsLoopNeverTicks) {
  int ticks = 0;
  std::unique_ptr<ITimer> orphan = Loop->CreateTimer([&ticks] { ++ticks; });
  orphan->SetInterval(1);
  orphan->SetEnabled(true);
  SetMessageLoop(nullptr);
  Loop.reset();
  orphan->SetEnabled(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  HandleWaitingMessages();
  orphan.reset();
  EXPECT_EQ(ticks, 0);
}

TW_UI_CONTRACT(MessageLoopContract);

}  // namespace
