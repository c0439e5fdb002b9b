#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/FakeMessageLoop.h"
#include "platform/MessageLoop.h"
#include "transfer/uPromptTurn.h"

namespace {

using namespace std::chrono_literals;

TEST(PromptTurn, OnePromptAtATimeAndAClosedRequestStopsWaiting) {
  std::atomic<int> open{0}, most{0}, shown{0};
  std::vector<std::thread> askers;
  for (int i = 0; i < 6; ++i) {
    askers.emplace_back([&] {
      const TPromptTurn turn({});
      if (!turn.Held()) return;
      const int now = ++open;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(5ms);
      ++shown;
      --open;
    });
  }
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(shown.load(), 6) << "every asker gets its turn";
  EXPECT_EQ(most.load(), 1) << "two prompts were open at once";

  // While one prompt is open, a request closed in the wait gives up on its own.
  std::atomic<bool> closed{false}, waited{false}, held{true};
  const TPromptTurn first({});
  ASSERT_TRUE(first.Held());
  std::thread waiter([&] {
    const TPromptTurn second([&] { return closed.load(); });
    held = second.Held();
    waited = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(waited.load()) << "the second prompt did not wait for the first";
  closed = true;
  waiter.join();
  EXPECT_FALSE(held.load());
}

// A worker's prompt is shown through a hand-off to the UI thread; a request
// of the UI thread that meets a login meanwhile waits for its turn serving
// that hand-off, or neither prompt would ever come.
TEST(PromptTurn, TheUiThreadWaitsForItsTurnHandlingMessages) {
  fixtures::TFakeMessageLoop loop;
  IMessageLoop* previous = SetMessageLoop(&loop);
  std::atomic<bool> workerHolds{false}, shown{false};
  std::mutex lock;
  std::condition_variable done;
  std::thread worker([&] {
    const TPromptTurn turn({});
    workerHolds = true;
    // The stand-in for the worker's prompt, run on the UI thread; given up
    // after a while where the UI thread never serves it.
    MessageLoop().Post([&] {
      const std::lock_guard<std::mutex> guard(lock);
      shown = true;
      done.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    done.wait_for(guard, 3s, [&] { return shown.load(); });
  });
  while (!workerHolds) std::this_thread::sleep_for(1ms);
  {
    const TPromptTurn uiTurn({});
    EXPECT_TRUE(uiTurn.Held());
  }
  worker.join();
  EXPECT_TRUE(shown.load()) << "the UI thread waited for its turn without serving the open prompt";
  SetMessageLoop(previous);
}

// Requests held behind a proxy's prompt take the login given there instead of
// asking again; those for another proxy or a server still ask, and a declined
// prompt or one given before a request began to wait serves nobody.
TEST(PromptTurn, ALoginGivenForAProxyServesOnlyTheRequestsWaitingOnThatProxy) {
  struct TCase {
    const char* Name;
    bool Given;
  };
  for (const TCase& c : {TCase{"given", true}, TCase{"declined", false}}) {
    SCOPED_TRACE(c.Name);
    const std::string proxy = std::string("proxy-") + c.Name + ":3128";
    struct TWaiter {
      std::string Proxy;
      std::atomic<bool> Waiting{false};
      std::optional<TPromptAnswer> Answer;
      bool Held = false;
    };
    std::vector<std::unique_ptr<TWaiter>> waiters;
    for (const std::string& name : {proxy, proxy, proxy, std::string("other:8080"), std::string()}) {
      waiters.push_back(std::make_unique<TWaiter>());
      waiters.back()->Proxy = name;
    }
    std::vector<std::thread> threads;
    {
      TPromptTurn first({}, proxy);
      ASSERT_TRUE(first.Held());
      EXPECT_FALSE(first.ProxyAnswer().has_value());
      for (auto& waiter : waiters) {
        threads.emplace_back([w = waiter.get()] {
          // Polled first once the wait has begun.
          const TPromptTurn turn(
              [w] {
                w->Waiting = true;
                return false;
              },
              w->Proxy);
          w->Held = turn.Held();
          w->Answer = turn.ProxyAnswer();
        });
      }
      for (auto& waiter : waiters)
        while (!waiter->Waiting) std::this_thread::sleep_for(1ms);
      if (c.Given) first.Answered({"ann", "s3cret"});
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < waiters.size(); ++i) {
      SCOPED_TRACE(waiters[i]->Proxy);
      EXPECT_TRUE(waiters[i]->Held);
      const bool served = c.Given && waiters[i]->Proxy == proxy;
      ASSERT_EQ(waiters[i]->Answer.has_value(), served);
      if (served) {
        EXPECT_EQ(waiters[i]->Answer->User, "ann");
        EXPECT_EQ(waiters[i]->Answer->Password, "s3cret");
      }
    }
    // A request that meets the proxy's 407 only now sent that login already.
    const TPromptTurn later({}, proxy);
    EXPECT_FALSE(later.ProxyAnswer().has_value());
  }
}

}  // namespace
