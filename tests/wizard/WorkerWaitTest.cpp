// Work kept off the UI thread: it runs on another thread while the UI thread
// handles messages, and its failure comes back to the caller.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures/FakeMessageLoop.h"
#include "platform/Exception.h"
#include "wizard/uWorkerWait.h"

namespace {

class WorkerWait : public ::testing::Test {
 protected:
  WorkerWait() : FPrevious(SetMessageLoop(&Loop)) {}
  ~WorkerWait() override { SetMessageLoop(FPrevious); }

  fixtures::TFakeMessageLoop Loop{std::chrono::seconds(30)};

 private:
  IMessageLoop* FPrevious;
};

TEST_F(WorkerWait, TheWorkRunsElsewhereWhileTheUiThreadHandlesMessages) {
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id worker;
  bool handedBack = false;
  RunOnWorkerHandlingMessages([&] {
    worker = std::this_thread::get_id();
    // Only a UI thread that handles messages runs this, and only then does the work end.
    Synchronize([&] { handedBack = true; });
  });
  EXPECT_NE(worker, ui);
  EXPECT_TRUE(handedBack);
}

TEST_F(WorkerWait, TheWorksFailureIsRaisedToTheCaller) {
  EXPECT_THROW(RunOnWorkerHandlingMessages([] { throw EOSError("The disk is full", 112); }), EOSError);
  // The wait is left clean: the next one works.
  bool ran = false;
  RunOnWorkerHandlingMessages([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
