// The message loop over Qt's event loop: calls posted from workers, hand-offs
// and their failures, waits, and timers.
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "QtTestSupport.h"
#include "fixtures/CountingLoop.h"
#include "ui/EventHandler.h"
#include "ui/qt/QtMessageLoop.h"

namespace {

class QtMessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loop = std::make_unique<TQtMessageLoop>();
    FPrevious = SetMessageLoop(Loop.get());
  }
  void TearDown() override {
    if (Worker.joinable()) Worker.join();
    SetMessageLoop(FPrevious);
  }

  std::unique_ptr<TQtMessageLoop> Loop;
  std::thread Worker;

 private:
  IMessageLoop* FPrevious = nullptr;
};

TEST_F(QtMessageLoopTest, CallsPostedFromAWorkerRunOnTheUiThreadInOrder) {
  constexpr int kCalls = 200;
  std::vector<int> order;
  std::atomic<int> offThread{0};
  QThread* const ui = QThread::currentThread();
  Worker = std::thread([&] {
    for (int i = 0; i < kCalls; ++i)
      MessageLoop().Post([&order, &offThread, ui, i] {
        if (QThread::currentThread() != ui) ++offThread;
        order.push_back(i);
      });
  });
  WaitHandlingMessages([&] { return order.size() == kCalls; });
  Worker.join();
  EXPECT_EQ(offThread, 0);
  for (int i = 0; i < kCalls; ++i) ASSERT_EQ(order[i], i);
}

TEST_F(QtMessageLoopTest, KnowsWhichThreadIsTheUiThread) {
  EXPECT_TRUE(Loop->IsUiThread());
  bool onWorker = true;
  Worker = std::thread([&] { onWorker = Loop->IsUiThread(); });
  Worker.join();
  EXPECT_FALSE(onWorker);
}

TEST_F(QtMessageLoopTest, SynchronizeBringsAnExceptionBackToTheWorker) {
  std::atomic<bool> done{false};
  std::string caught;
  QThread* ranOn = nullptr;
  Worker = std::thread([&] {
    try {
      Synchronize([&ranOn] {
        ranOn = QThread::currentThread();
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
  EXPECT_EQ(ranOn, QThread::currentThread());
  EXPECT_EQ(caught, "bad value on the UI thread");
}

TEST_F(QtMessageLoopTest, AHandOffQueuedWhenTheLoopGoesRaisesInTheWorker) {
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
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST_F(QtMessageLoopTest, APostedCallsExceptionGoesToTheHook) {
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

TEST_F(QtMessageLoopTest, AnExceptionEscapingAnyEventGoesToTheHook) {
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

TEST_F(QtMessageLoopTest, ProcessMessagesHandlesWhatWaitsAndReturns) {
  int runs = 0;
  Loop->Post([&runs] { ++runs; });
  Loop->Post([&runs] { ++runs; });
  Loop->ProcessMessages();
  EXPECT_EQ(runs, 2);
  Loop->ProcessMessages();
  EXPECT_EQ(runs, 2);
}

TEST_F(QtMessageLoopTest, TimersTickWhileEnabledWithANonZeroInterval) {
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

TEST_F(QtMessageLoopTest, ANewIntervalTakesOverARunningTimer) {
  int ticks = 0;
  std::unique_ptr<ITimer> timer = Loop->CreateTimer([&ticks] { ++ticks; });
  timer->SetInterval(3600 * 1000);
  timer->SetEnabled(true);
  timer->SetInterval(1);
  // Within the hang guard only if the hour's interval is gone.
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(timer->Enabled());
}

TEST_F(QtMessageLoopTest, DisablingDropsATickThatIsDue) {
  int ticks = 0;
  std::unique_ptr<ITimer> timer = Loop->CreateTimer([&ticks] { ++ticks; });
  timer->SetInterval(1);
  timer->SetEnabled(true);
  // The tick falls due while the UI thread is busy.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  timer->SetEnabled(false);
  Loop->ProcessMessages();
  EXPECT_EQ(ticks, 0);
}

TEST_F(QtMessageLoopTest, ATimerMayBeDestroyedFromItsOwnTick) {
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

}  // namespace
