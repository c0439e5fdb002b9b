// Workers' hand-offs to the UI thread over any message loop: Synchronize and
// the waits that keep handling messages.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/MessageLoop.h"

namespace {

// Runs worker threads against a queue that the test empties by hand, so each hand-off can be run,
// raised from or destroyed at a chosen moment. A worker's Synchronize posts to the installed loop
// and blocks; the test's thread waits for the post, handles or drops it, and the worker goes on
// with the result or an exception. The thread that constructs the loop counts as the UI thread.
// The loop must stay installed until the worker is joined. The limit here bounds the loop's own
// waits.
constexpr auto kHangGuard = std::chrono::seconds(60);

// A plain queue run by the test's thread, which stands for the UI thread.
// With ACopies > 1 it keeps several copies of each call, as a loop may, and
// runs only the first.
class TQueueLoop : public IMessageLoop {
 public:
  explicit TQueueLoop(int ACopies = 1) : FCopies(ACopies) {}

  // Called from any thread. The spares are copied first because the move empties AFunction; with
  // FCopies = 2 one spare is kept beside the queued call.
  void Post(std::function<void()> AFunction) override {
    std::lock_guard guard(FLock);
    for (int i = 1; i < FCopies; ++i) FSpareCopies.push_back(AFunction);
    FQueue.push_back(std::move(AFunction));
    ++FPosted;
    FChanged.notify_all();
  }
  void ProcessMessages() override {
    // Never waits, but also runs calls that were posted by the calls it runs.
    while (RunOne(false)) {
    }
  }
  void HandleMessage() override {
    ++Handled;
    RunOne(true);
  }
  bool IsUiThread() const override { return std::this_thread::get_id() == FUiThread; }
  std::unique_ptr<ITimer> CreateTimer(std::function<void()>) override {
    throw std::logic_error("these tests make no timers");
  }

  // Blocks the UI thread without handling anything until ACount calls were posted.
  bool WaitForPosts(int ACount) {
    std::unique_lock lock(FLock);
    // FPosted never goes down, so a post made before this wait began still satisfies it.
    return FChanged.wait_for(lock, kHangGuard, [&] { return FPosted >= ACount; });
  }
  // What a loop that goes away does with its queue.
  void DestroyQueued() {
    // Declared outside the locked block, so the calls are destroyed after FLock is released. A
    // call's destructor may wake a worker or come back to this loop, which would deadlock under
    // the lock.
    std::deque<std::function<void()>> queue, spare;
    {
      std::lock_guard guard(FLock);
      queue.swap(FQueue);
      spare.swap(FSpareCopies);
    }
  }

  int Handled = 0;

 private:
  // Runs at most one call and tells whether it did. With AWait an empty queue blocks up to the
  // hang guard, then fails the test.
  bool RunOne(bool AWait) {
    std::function<void()> call;
    {
      std::unique_lock lock(FLock);
      if (AWait && !FChanged.wait_for(lock, kHangGuard, [&] { return !FQueue.empty(); })) {
        ADD_FAILURE() << "nothing was posted to wake the wait";
        return false;
      }
      if (FQueue.empty()) return false;
      call = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // Run without the lock, so that the call itself may post.
    call();
    return true;
  }

  const int FCopies;
  const std::thread::id FUiThread = std::this_thread::get_id();
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FQueue, FSpareCopies;
  int FPosted = 0;
};

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = SetMessageLoop(&Loop); }
  void TearDown() override {
    // Joined before the loop is put back, as the worker may still use it; destroying a joinable
    // std::thread would end the program.
    if (Worker.joinable()) Worker.join();
    SetMessageLoop(FPrevious);
  }

  TQueueLoop Loop;
  std::thread Worker;

 private:
  IMessageLoop* FPrevious = nullptr;
};

TEST_F(HandOffTest, SynchronizeRunsOnTheUiThreadAndReturnsAfterTheCall) {
  std::atomic<bool> ended{false};
  std::thread::id ranOn;
  int value = 0;
  Worker = std::thread([&] {
    Synchronize([&] {
      ranOn = std::this_thread::get_id();
      value = 7;
    });
    // The call's effects are there once Synchronize returns.
    EXPECT_EQ(value, 7);
    ended = true;
    // The wait may be blocked on an empty queue after the synchronized call. This empty post wakes
    // it, and must follow the flag so that the next test of the predicate sees it.
    MessageLoop().Post([] {});
  });
  WaitHandlingMessages([&] { return ended.load(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(HandOffTest, AnExceptionOfTheCallIsRaisedInTheWorker) {
  std::string caught;
  Worker = std::thread([&] {
    try {
      Synchronize([] { throw std::out_of_range("position 12"); });
    } catch (const std::out_of_range& e) {
      caught = e.what();
    }
  });
  // ProcessMessages does not wait, so the post has to be there first.
  ASSERT_TRUE(Loop.WaitForPosts(1));
  Loop.ProcessMessages();
  // caught is a plain string; the join makes it readable here.
  Worker.join();
  EXPECT_EQ(caught, "position 12");
}

// Posting from the UI thread would leave it waiting for itself, so the call runs directly and its
// exception comes straight out.
TEST_F(HandOffTest, OnTheUiThreadTheCallRunsAtOnce) {
  int runs = 0;
  Synchronize([&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(Synchronize([] { throw std::runtime_error("direct"); }), std::runtime_error);
  EXPECT_EQ(Loop.Handled, 0);
}

// Dropping the queued call must release the blocked worker with EThreadHandOff; otherwise the join
// would never return.
TEST_F(HandOffTest, ACallTheLoopDestroysUnrunRaisesInTheWorker) {
  bool ran = false, handOffFailed = false;
  Worker = std::thread([&] {
    try {
      Synchronize([&ran] { ran = true; });
    } catch (const EThreadHandOff&) {
      handOffFailed = true;
    }
  });
  ASSERT_TRUE(Loop.WaitForPosts(1));
  Loop.DestroyQueued();
  Worker.join();
  EXPECT_TRUE(handOffFailed);
  EXPECT_FALSE(ran);
}

// Makes its own loop because the fixture's keeps no spares, and so installs and restores it
// itself.
TEST(HandOffCopies, ASpareCopyDestroyedUnrunDoesNotFailACallThatRan) {
  TQueueLoop loop(/*ACopies=*/2);
  IMessageLoop* previous = SetMessageLoop(&loop);
  bool ran = false, failed = false;
  std::thread worker([&] {
    try {
      Synchronize([&ran] { ran = true; });
    } catch (const EThreadHandOff&) {
      failed = true;
    }
  });
  ASSERT_TRUE(loop.WaitForPosts(1));
  loop.ProcessMessages();
  // Only the spare is left by now. The worker may already have returned from Synchronize.
  loop.DestroyQueued();
  worker.join();
  SetMessageLoop(previous);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(failed);
}

TEST_F(HandOffTest, WaitHandlingMessagesTestsFirstAndWakesOnAPost) {
  WaitHandlingMessages([] { return true; });
  EXPECT_EQ(Loop.Handled, 0) << "a predicate that holds already needs no message";

  std::atomic<bool> done{false};
  Worker = std::thread([&] {
    done = true;
    MessageLoop().Post([] {});
  });
  WaitHandlingMessages([&] { return done.load(); });
  EXPECT_TRUE(done);
}

}  // namespace
