// The Linux edition's lower priority: one nice step below the creator's.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "analytics/uCommonThread.h"
#include "fixtures/WaitFor.h"

namespace {

class TNiceThread final : public TAdvThread {
 public:
  ~TNiceThread() override { StopAndWait(); }
  std::atomic<int> Nice{-100};

 protected:
  void Execute() override {
    errno = 0;
    Nice = getpriority(PRIO_PROCESS, gettid());
  }
};

TEST(AdvThread, ALowerThreadRunsOneNiceStepBelowItsCreator) {
  const int creatorNice = getpriority(PRIO_PROCESS, gettid());
  TNiceThread normal, lower;
  normal.Start();
  lower.Start(TThreadPriority::tpLower);
  ASSERT_TRUE(fixtures::WaitFor([&] { return normal.Nice != -100 && lower.Nice != -100; }));
  EXPECT_EQ(normal.Nice, creatorNice);
  // Nothing is below the lowest step.
  EXPECT_EQ(lower.Nice, std::min(creatorNice + 1, 19));
}

}  // namespace
