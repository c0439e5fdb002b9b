/*
 * Checks how the list behind AdvThreadList() follows thread objects, and what terminating,
 * suspending or destroying a thread does to its state. The test thread counts its loop rounds in
 * Passes, and a test waits for a nonzero count before acting, so it knows that Execute is really
 * running. SuspendRunningThreads acts on the list as a whole, so its test sets up a running, an
 * ended and a never started thread side by side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "analytics/uCommonThread.h"
#include "fixtures/WaitFor.h"

using namespace std::chrono_literals;

namespace {

using fixtures::WaitFor;

// Loops like the send thread: a short idle sleep per pass until told to end.
class TLoopThread final : public TAdvThread {
 public:
  // Waits here, in the most derived class, because Execute and Passes belong to it and are gone
  // once the base destructor runs.
  ~TLoopThread() override { StopAndWait(); }
  std::atomic<int> Passes{0};

 protected:
  void Execute() override {
    while (!Terminated()) {
      CheckSuspended();
      ++Passes;
      SleepUnlessTerminated(1ms);
    }
  }
};

bool Listed(const TAdvThread* thread) {
  const auto all = AdvThreadList().Snapshot();
  // Exactly one entry is asked for, so a thread listed twice fails as well.
  return std::count(all.begin(), all.end(), thread) == 1;
}

TEST(AdvThread, IsListedForItsLifetime) {
  // Only the address outlives the block; Listed compares it and never follows it.
  const TAdvThread* gone = nullptr;
  {
    TLoopThread normal, lower;
    gone = &lower;
    EXPECT_TRUE(Listed(&normal));
    EXPECT_TRUE(Listed(&lower));
    normal.Start();
    lower.Start(TThreadPriority::tpLower);
    ASSERT_TRUE(WaitFor([&] { return normal.Passes > 0 && lower.Passes > 0; }));
    EXPECT_TRUE(lower.IsRunning());
  }
  EXPECT_FALSE(Listed(gone));
}

TEST(AdvThread, TerminateEndsTheLoopWithoutSuspending) {
  TLoopThread thread;
  thread.Start();
  ASSERT_TRUE(WaitFor([&] { return thread.Passes > 0; }));
  thread.Terminate();
  ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
  EXPECT_FALSE(thread.IsParked());
}

TEST(AdvThread, SuspendRunningThreadsParksLiveThreadsAndEmptiesTheList) {
  auto running = std::make_unique<TLoopThread>();
  auto ended = std::make_unique<TLoopThread>();
  TLoopThread notStarted;
  running->Start();
  ended->Start();
  ASSERT_TRUE(WaitFor([&] { return running->Passes > 0 && ended->Passes > 0; }));
  ended->Terminate();
  ASSERT_TRUE(WaitFor([&] { return !ended->IsRunning(); }));

  SuspendRunningThreads();
  EXPECT_TRUE(AdvThreadList().Snapshot().empty());
  ASSERT_TRUE(WaitFor([&] { return running->IsParked(); }));
  EXPECT_FALSE(ended->IsParked());
  EXPECT_FALSE(notStarted.IsParked());

  // A parked thread is let go, not waited for: its destruction returns although it never ends.
  auto destroyed = std::async(std::launch::async, [&] { running.reset(); });
  // The future's own destructor waits for the task, so a destruction that hangs is reported here
  // first.
  EXPECT_EQ(destroyed.wait_for(10s), std::future_status::ready);
  ended.reset();

  // Threads made afterwards are listed again.
  TLoopThread later;
  EXPECT_TRUE(Listed(&later));
}

}  // namespace
