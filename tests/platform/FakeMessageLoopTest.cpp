// The fake message loop of tests/fixtures, over the core's hand-offs and
// waits: what the developers of the core's UI-thread rules rely on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixtures/FakeMessageLoop.h"
#include "fixtures/WaitFor.h"

namespace {

// Puts a fake loop in place for one test and the previous one back afterwards. Loop is declared
// before FPrevious and so is constructed first; swapping the two would hand SetMessageLoop the
// address of an object not yet built. The destructor body runs before Loop is destroyed, so the
// installed pointer does not outlive it.
class FakeLoop : public ::testing::Test {
 protected:
  FakeLoop() : FPrevious(SetMessageLoop(&Loop)) {}
  ~FakeLoop() override { SetMessageLoop(FPrevious); }

  fixtures::TFakeMessageLoop Loop{std::chrono::seconds(30)};

 private:
  IMessageLoop* FPrevious;
};

TEST_F(FakeLoop, TimersTickOnlyAsTheClockMovesInTimeOrder) {
  std::vector<std::string> ticks;
  auto fast = Loop.CreateTimer([&] { ticks.push_back("fast@" + std::to_string(Loop.Now())); });
  auto slow = Loop.CreateTimer([&] { ticks.push_back("slow@" + std::to_string(Loop.Now())); });
  fast->SetInterval(300);
  slow->SetInterval(500);
  fast->SetEnabled(true);
  slow->SetEnabled(true);
  Loop.ProcessMessages();
  EXPECT_TRUE(ticks.empty()) << "no time has passed";

  Loop.Advance(1000);
  // Multiples of 300 and 500 up to and including 1000, merged by due time; the next fast tick
  // would be at 1200.
  EXPECT_EQ(ticks, (std::vector<std::string>{"fast@300", "slow@500", "fast@600", "fast@900", "slow@1000"}));
  EXPECT_EQ(Loop.Now(), 1000);

  // Disabling drops a tick not yet run; enabling starts a fresh interval.
  ticks.clear();
  fast->SetEnabled(false);
  Loop.Advance(250);
  // The clock stands at 1250, so a fresh 500 ms ends at 1750. Had the old interval gone on, the
  // tick would come at 1500, inside the 499 ms step that must stay silent.
  slow->SetEnabled(false);
  slow->SetEnabled(true);
  Loop.Advance(499);
  EXPECT_TRUE(ticks.empty());
  Loop.Advance(1);
  EXPECT_EQ(ticks, std::vector<std::string>{"slow@1750"});
}

TEST_F(FakeLoop, AWaitWithNothingQueuedLetsTimeRunToTheNextTick) {
  int countdown = 30;
  auto timer = Loop.CreateTimer([&] { --countdown; });
  timer->SetEnabled(true);  // the designed default of 1000 ms
  WaitHandlingMessages([&] { return countdown == 0; });
  EXPECT_EQ(Loop.Now(), 30000);
  EXPECT_EQ(Loop.TickCount(), 30);
}

TEST_F(FakeLoop, AWorkerHandsOffToTheWaitingUiThreadAndGetsItsExceptionBack) {
  std::atomic<bool> done{false};
  int ranOnUi = 0;
  std::string raised;
  std::thread worker([&] {
    // Adds 1 on the UI thread and 100 elsewhere, so the total shows both where the hand-off ran
    // and how often.
    Synchronize([&] { ranOnUi += Loop.IsUiThread() ? 1 : 100; });
    try {
      Synchronize([] { throw EConvertError("bad"); });
    } catch (const EConvertError& e) {
      raised = e.Message();
    }
    done = true;
    Loop.Post([] {});  // wakes the wait below to see done
  });
  // The wait comes before the join because this thread has to run the worker's hand-offs; joining
  // first would leave both threads waiting. The plain variables are read only after the join.
  WaitHandlingMessages([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(ranOnUi, 1);
  EXPECT_EQ(raised, "bad");
}

TEST_F(FakeLoop, AHandOffTheLoopDropsUnrunRaisesInTheWorker) {
  std::atomic<bool> raised{false};
  std::thread worker([&] {
    try {
      Synchronize([] {});
    } catch (const EThreadHandOff&) {
      raised = true;
    }
  });
  // The hand-off has to be queued before the queue is dropped. Otherwise DestroyQueued would find
  // nothing, and the join would wait for a hand-off that nobody runs.
  ASSERT_TRUE(fixtures::WaitFor([&] { return Loop.PostCount() > 0; }));
  Loop.DestroyQueued();
  worker.join();
  EXPECT_TRUE(raised);
}

}  // namespace
