// The tracker and its send thread over an analytics endpoint in memory: what
// is queued, in which order it leaves, how often a failing hit is tried.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "analytics/uGoogleAnalytics.h"
#include "fixtures/FakeAnalyticsEndpoint.h"
#include "platform/Exception.h"

using namespace std::chrono_literals;
using fixtures::TFakeAnalyticsEndpoint;

namespace {

// Bounds the waits that should succeed. It is reached just when something fails, so it can be long
// without slowing good runs.
constexpr auto kBudget = 10s;

using TParams = std::vector<std::pair<std::string, std::string>>;

// Turns each %XX back into one byte, so "Mini%20Installer" gives "Mini Installer". A plus sign
// stays a plus sign.
std::string PercentDecoded(const std::string& AText) {
  std::string out;
  for (std::size_t i = 0; i < AText.size(); ++i) {
    // Both digits must lie inside the text: for "%20" at index 0 the test is 2 < 3. A percent sign
    // with fewer than two characters after it is copied as it is. Two characters that are no hex
    // number would make stoi throw.
    if (AText[i] == '%' && i + 2 < AText.size()) {
      out += static_cast<char>(std::stoi(AText.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += AText[i];
    }
  }
  return out;
}

// Query parameters of a posted hit, decoded, in the order they were sent.
TParams Params(const std::string& AUrl) {
  TParams params;
  const auto mark = AUrl.find('?');
  if (mark == std::string::npos) return params;
  // Walks from one ampersand to the next. For "u?a=1&b=" of length 8, start is 2 and end 5, giving
  // "a=1"; then start is 6 and end 8, giving "b="; start becomes 9 and the loop stops. A trailing
  // ampersand yields one last item with an empty name.
  for (std::size_t start = mark + 1; start <= AUrl.size();) {
    const auto end = std::min(AUrl.find('&', start), AUrl.size());
    const std::string item = AUrl.substr(start, end - start);
    const auto equals = item.find('=');
    // Names and values are decoded after the split, so an escaped ampersand or equals sign inside
    // a value cannot cut it. An item without an equals sign becomes a name with an empty value.
    params.emplace_back(PercentDecoded(item.substr(0, equals)),
                        equals == std::string::npos ? "" : PercentDecoded(item.substr(equals + 1)));
    start = end + 1;
  }
  return params;
}

std::string Param(const std::string& AUrl, const std::string& AKey) {
  for (const auto& [key, value] : Params(AUrl))
    if (key == AKey) return value;
  // Lets the tests tell a parameter that was left out from one with an empty value.
  return "<absent>";
}

// Holds every post until Release, so hits stay queued meanwhile.
class TGate {
 public:
  void Hold() {
    std::unique_lock lock(FLock);
    // Checks the flag before sleeping, so a post that comes after Release is let through at once.
    FChanged.wait(lock, [&] { return FOpen; });
  }
  void Release() {
    {
      std::lock_guard lock(FLock);
      // Set under the lock, so that a waiter cannot test the old value and fall asleep just after
      // the notification. It stays set for good.
      FOpen = true;
    }
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FOpen = false;
};

class SendThread : public ::testing::Test {
 protected:
  TTrackerOptions Options() const {
    TTrackerOptions options;
    options.CollectionHost = "collect.test:8080";
    // Both times are far below kBudget, so even a hit that fails seven times is through long
    // before a wait runs out.
    options.Send.IdleInterval = 5ms;
    options.Send.RetryPause = 10ms;
    options.Send.Timeouts = {2000ms, 5000ms};
    return options;
  }
  // Uses the identity as it stands now, so changes to the fixture's copy have to come before this
  // call.
  std::unique_ptr<TGoogleAnalyticTracker> MakeTracker() {
    return std::make_unique<TGoogleAnalyticTracker>(identity, Options());
  }
  std::vector<std::string> WaitForHits(std::size_t ACount) {
    // Reports a timeout without leaving the test. The posts returned can be fewer or more than
    // ACount, hence the size checks in the tests before they index.
    EXPECT_TRUE(endpoint.WaitForPosts(ACount, kBudget)) << "only " << endpoint.Posts().size();
    return endpoint.Posts();
  }

  // Blanks around the values show that the tracker trims what it should.
  TTrackerIdentity identity{" UA-9-9 \t",
                            "0000ABCD",
                            " quayline_tillwright ",
                            "Quayline mini-installer",
                            "  Corvane Quayline mini-installer",
                            "1.2.3 (Build: 4)",
                            "http://site.test/ ",
                            "1.2.3.4",
                            {}};
  // The tracker is not handed this object, yet its posts arrive here. Being a fixture member, it
  // exists before a test makes a tracker and outlives the trackers local to the test.
  TFakeAnalyticsEndpoint endpoint;
};

TEST_F(SendThread, EventHitsCarryTheIdentityAndArriveInQueueOrder) {
  auto tracker = MakeTracker();
  const std::vector<std::string> labels = {"Mini Installer", "User_downloaded_TW_success", "a/b:c(d)", "4", "5"};
  tracker->SendEvent(atOpen, labels[0]);
  for (std::size_t i = 1; i < labels.size(); ++i) tracker->SendEvent(atMiniInstaller, labels[i]);

  const auto hits = WaitForHits(labels.size());
  ASSERT_EQ(hits.size(), labels.size());
  // One user agent and one set of timeouts for five hits: the thread creates its client once and
  // reuses it, instead of making one for each hit.
  EXPECT_EQ(endpoint.UserAgents(), std::vector<std::string>{TSendThread::UserAgent});
  ASSERT_EQ(endpoint.Timeouts().size(), 1u);
  EXPECT_EQ(endpoint.Timeouts()[0].Connect, 2000ms);
  EXPECT_EQ(endpoint.Timeouts()[0].Total, 5000ms);
  // MD5 of "0000ABCD", the volume serial text.
  const std::string clientId = "7665fb8f3cfd42e77778d10d4a4cb888";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string& hit = hits[i];
    EXPECT_EQ(hit.rfind("http://collect.test:8080/collect?", 0), 0u) << hit;
    std::string keys;
    for (const auto& [key, value] : Params(hit)) keys += (keys.empty() ? "" : ",") + key;
    // Fixes the complete list and its order. With sc or an exception parameter among the keys, the
    // text would differ.
    EXPECT_EQ(keys, "v,tid,cid,t,uid,aid,an,av,ec,ea,el,ev");
    EXPECT_EQ(Param(hit, "tid"), "UA-9-9");
    EXPECT_EQ(Param(hit, "cid"), clientId);
    EXPECT_EQ(Param(hit, "uid"), clientId);
    EXPECT_EQ(Param(hit, "aid"), "quayline_tillwright");
    EXPECT_EQ(Param(hit, "an"), "Corvane Quayline mini-installer [ver. 1.2.3 (Build: 4)]");
    // The category is compared with the name, not with a literal, because the tracker sends the
    // same composed text in both.
    EXPECT_EQ(Param(hit, "ec"), Param(hit, "an"));
    EXPECT_EQ(Param(hit, "av"), "1.2.3.4");
    EXPECT_EQ(Param(hit, "ea"), i == 0 ? "atOpen" : "atMiniInstaller");
    EXPECT_EQ(Param(hit, "el"), labels[i]);
    EXPECT_EQ(Param(hit, "ev"), "1");
  }
}

TEST_F(SendThread, CrashesAndExceptionsAreExceptionHitsWithoutAnAction) {
  auto tracker = MakeTracker();
  tracker->SendCrash("EAccessViolation");
  tracker->SendException("EConvertError");

  const auto hits = WaitForHits(2);
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& hit : hits) {
    EXPECT_EQ(Param(hit, "t"), "exception");
    // Even an empty "ec=" would fail, as Param then returns an empty text and not the marker.
    for (const char* key : {"ec", "ea", "el", "ev", "sc"}) EXPECT_EQ(Param(hit, key), "<absent>") << key;
  }
  EXPECT_EQ(Param(hits[0], "exd"), "EAccessViolation");
  EXPECT_EQ(Param(hits[0], "exf"), "1");
  EXPECT_EQ(Param(hits[1], "exd"), "EConvertError");
  EXPECT_EQ(Param(hits[1], "exf"), "0");
}

TEST_F(SendThread, ABlankPropertyIdQueuesNothing) {
  // Must happen before MakeTracker, which passes the identity on. Two blanks stand in for an unset
  // id and call for trimming.
  identity.TrackID = "  ";
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, "Mini Installer");
  tracker->SendCrash("EAccessViolation");
  // Anything queued would have to leave before the queue counts as drained.
  ASSERT_TRUE(tracker->WaitUntilSent(kBudget));
  EXPECT_TRUE(endpoint.Posts().empty());
}

TEST_F(SendThread, AHitIsTriedSevenTimesWithAPauseAfterEachThenTheNextOneIsTaken) {
  constexpr auto pause = 40ms;
  // A constant failure keeps the thread on each hit until its attempts are used up, which makes
  // the limit visible.
  endpoint.SetAnswer([](const std::string&) { return TFakeAnalyticsEndpoint::Failure(500); });
  TTrackerOptions options = Options();
  options.Send.RetryPause = pause;
  TGoogleAnalyticTracker tracker(identity, options);
  for (const char* label : {"one", "two", "three"}) tracker.SendEvent(atOpen, label);

  // Seven posts for "one", seven for "two" and one for "three" make 15, enough to see the thread
  // give up twice.
  const auto hits = WaitForHits(15);
  ASSERT_GE(hits.size(), 15u);
  for (std::size_t i = 0; i < 15; ++i) {
    const char* expected = i < 7 ? "one" : i < 14 ? "two" : "three";
    EXPECT_EQ(Param(hits[i], "el"), expected) << "attempt " << i;
  }
  // Every failed attempt is followed by the pause, also the last one of a hit.
  const auto arrivals = endpoint.PostTimes();
  // The gap from post 6 to post 7 is the one between two different hits; it has to be as long as
  // the gaps between retries.
  for (std::size_t i = 1; i < 15; ++i) EXPECT_GE(arrivals[i] - arrivals[i - 1], pause) << "before attempt " << i;
}

TEST_F(SendThread, AFailureWithoutAReasonIsAFailureAllTheSame) {
  std::atomic<int> attempts{0};
  endpoint.SetAnswer([&](const std::string&) {
    TPostResult silent;  // not Ok, and no word why
    // The first call returns the silent failure and the second a success. A thread that judged by
    // the error text instead of Ok would stop after one attempt.
    if (++attempts > 1) silent = TFakeAnalyticsEndpoint::Success();
    return silent;
  });
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, "one");
  ASSERT_TRUE(tracker->WaitUntilSent(kBudget));
  EXPECT_EQ(attempts, 2) << "the hit was taken as sent at its first attempt";
}

TEST_F(SendThread, AQueuedHitWakesAnIdleThreadAtOnce) {
  TTrackerOptions options = Options();
  // Were the queue only looked at when the idle look comes round, the hit
  // would wait an hour.
  options.Send.IdleInterval = std::chrono::hours(1);
  TGoogleAnalyticTracker tracker(identity, options);
  tracker.SendEvent(atOpen, "Mini Installer");
  // Starts the second half from an empty queue, so that the next SendEvent meets a thread with
  // nothing to do.
  ASSERT_TRUE(tracker.WaitUntilSent(kBudget));
  // Nothing announces that the thread has gone back to sleep on its empty
  // queue; a moment makes it all but certain.
  std::this_thread::sleep_for(20ms);
  tracker.SendEvent(atMiniInstaller, "User_downloaded_TW_success");

  const auto hits = WaitForHits(2);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(Param(hits[1], "el"), "User_downloaded_TW_success");
}

// Ends the hold however the test leaves, so no later test starts held.
struct THeldSending {
  // The hold is not tied to a tracker, so it would outlast the test without the matching release
  // in the destructor.
  THeldSending() { HoldAnalyticsSending(); }
  ~THeldSending() { ReleaseAnalyticsSending(); }
};

TEST_F(SendThread, HitsQueuedDuringAHoldLeaveInOrderWhenItIsReleased) {
  // Declared before the tracker, so the hold is in place when the first hit is queued. The
  // destructor releases once more after the explicit release below, so releasing twice has to be
  // harmless.
  THeldSending held;
  TTrackerOptions options = Options();
  // Only the release can wake the thread in time, not its idle look.
  options.Send.IdleInterval = std::chrono::hours(1);
  TGoogleAnalyticTracker tracker(identity, options);
  tracker.SendEvent(atOpen, "one");
  tracker.SendEvent(atMiniInstaller, "two");
  // Each queued hit wakes the thread, which must go back to sleep unsent.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(endpoint.Posts().empty()) << "a hit left during the hold";

  // The idle look is an hour away, so the posts can arrive within the budget only if the release
  // itself wakes the thread.
  ReleaseAnalyticsSending();
  const auto hits = WaitForHits(2);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(Param(hits[0], "el"), "one");
  EXPECT_EQ(Param(hits[1], "el"), "two");
}

TEST_F(SendThread, WaitingForTheHitsEndsAHold) {
  THeldSending held;
  auto tracker = MakeTracker();
  tracker->SendCrash("EAccessViolation");
  // Nobody calls ReleaseAnalyticsSending before this point: WaitUntilSent has to lift the hold
  // itself, or the crash hit would stay queued until the budget ran out.
  ASSERT_TRUE(tracker->WaitUntilSent(kBudget));
  EXPECT_EQ(endpoint.Posts().size(), 1u);
}

TEST_F(SendThread, WaitUntilSentReturnsWhenTheQueueHasDrainedOrTheBudgetIsSpent) {
  TGate gate;
  endpoint.SetAnswer([&](const std::string&) {
    gate.Hold();
    return TFakeAnalyticsEndpoint::Success();
  });
  auto tracker = MakeTracker();
  // An empty queue is already drained, so the answer is true even with no time to wait.
  EXPECT_TRUE(tracker->WaitUntilSent(0ms)) << "nothing queued yet";
  tracker->SendEvent(atOpen, "one");
  tracker->SendEvent(atOpen, "two");
  // Waits until the first post is held at the gate. From then on the queue cannot drain before
  // Release.
  ASSERT_TRUE(endpoint.WaitForPosts(1, kBudget));
  // The first hit is held in flight: the budget runs out.
  EXPECT_FALSE(tracker->WaitUntilSent(30ms));
  gate.Release();
  EXPECT_TRUE(tracker->WaitUntilSent(kBudget));
  // True means sent: both answers are in, nothing is left behind.
  EXPECT_EQ(endpoint.Posts().size(), 2u);
}

TEST_F(SendThread, ASuccessAfterAFailureResetsTheCountForTheNextHit) {
  // Just "one" touches this counter, so its first post fails and its second succeeds whatever the
  // other hits do.
  std::atomic<int> firstHitAttempts{0};
  endpoint.SetAnswer([&](const std::string& AUrl) {
    const std::string label = Param(AUrl, "el");
    if (label == "one")
      return ++firstHitAttempts == 1 ? TFakeAnalyticsEndpoint::Failure(500) : TFakeAnalyticsEndpoint::Success();
    if (label == "two") return TFakeAnalyticsEndpoint::Failure(500);
    return TFakeAnalyticsEndpoint::Success();
  });
  auto tracker = MakeTracker();
  for (const char* label : {"one", "two", "three"}) tracker->SendEvent(atOpen, label);

  const auto hits = WaitForHits(10);
  ASSERT_GE(hits.size(), 10u);
  std::string order;
  for (const auto& hit : hits) order += (order.empty() ? "" : ",") + Param(hit, "el");
  // Two posts for "one", a full seven for "two" and one for "three" add up to the ten awaited. A
  // count carried over from "one" would leave "two" with six.
  EXPECT_EQ(order, "one,one,two,two,two,two,two,two,two,three");
}

TEST_F(SendThread, ALaterClientIdLeavesQueuedHitsAlone) {
  TGate gate;
  endpoint.SetAnswer([&](const std::string&) {
    gate.Hold();
    return TFakeAnalyticsEndpoint::Success();
  });
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, "in flight");
  // Until this returns, the first hit might still be in the queue. Afterwards it is in flight, and
  // the next one is certain to wait behind it.
  ASSERT_TRUE(endpoint.WaitForPosts(1, kBudget));
  tracker->SendEvent(atOpen, "queued");
  tracker->SetClientID("f00dfeedf00dfeedf00dfeedf00dfeed");
  tracker->SendEvent(atClose, "after");
  gate.Release();

  const auto hits = WaitForHits(3);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(Param(hits[0], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
  EXPECT_EQ(Param(hits[1], "el"), "queued");
  // The hit was still queued when SetClientID ran, yet it keeps the old id: a hit takes its id
  // when it is queued.
  EXPECT_EQ(Param(hits[1], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
  EXPECT_EQ(Param(hits[2], "cid"), "f00dfeedf00dfeedf00dfeedf00dfeed");
  EXPECT_EQ(Param(hits[2], "uid"), "f00dfeedf00dfeedf00dfeedf00dfeed");
}

TEST_F(SendThread, TheVolumeIsAskedForTheDefaultClientIdOnlyByAHitThatCarriesIt) {
  int reads = 0;
  // With no serial given, the tracker has to get it through ReadVolumeSerial, where the calls can
  // be counted.
  identity.VolumeSerial.clear();
  identity.ReadVolumeSerial = [&reads] {
    ++reads;
    return std::string("0000ABCD");
  };
  auto own = MakeTracker();
  // Set before the first hit, so the default id is not needed and the volume is not read.
  own->SetClientID("f00dfeedf00dfeedf00dfeedf00dfeed");
  own->SendEvent(atOpen, "own id");
  // The first tracker's hit must be in before the second tracker starts, because both post to the
  // same endpoint and the checks go by index.
  ASSERT_EQ(WaitForHits(1).size(), 1u);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(Param(endpoint.Posts()[0], "cid"), "f00dfeedf00dfeedf00dfeedf00dfeed");

  auto plain = MakeTracker();
  plain->SendEvent(atOpen, "default id");
  plain->SendCrash("EAccessViolation");
  const auto hits = WaitForHits(3);
  ASSERT_EQ(hits.size(), 3u);
  // Two hits with the default id cause a single read, so the tracker keeps the id after working it
  // out.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(Param(hits[1], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
  EXPECT_EQ(Param(hits[2], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
}

TEST_F(SendThread, DestructionFinishesTheAttemptInFlightAndDropsTheRest) {
  TGate gate;
  std::atomic<bool> answered{false};
  endpoint.SetAnswer([&](const std::string&) {
    gate.Hold();
    answered = true;
    return TFakeAnalyticsEndpoint::Success();
  });
  // Held by pointer, so the test can destroy the tracker at a moment of its choosing through
  // reset.
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, "in flight");
  ASSERT_TRUE(endpoint.WaitForPosts(1, kBudget));
  tracker->SendEvent(atOpen, "never sent");

  // Runs on a second thread because the destructor waits for the held post, and this thread has to
  // remain free to open the gate.
  auto destroyed = std::async(std::launch::async, [&] { tracker.reset(); });
  // The destructor cannot return while the answer is held back.
  EXPECT_EQ(destroyed.wait_for(50ms), std::future_status::timeout);
  gate.Release();
  ASSERT_EQ(destroyed.wait_for(kBudget), std::future_status::ready);
  EXPECT_TRUE(answered);
  // The count is read after the destructor has returned, when the send thread can add no more
  // posts. The second hit was dropped with the queue.
  EXPECT_EQ(endpoint.Posts().size(), 1u);
}

TEST(SendThreadWithoutClient, CannotBeMadeWhenNoClientIsInstalled) {
  // Installs no factory and keeps the previous one for later tests.
  const TAnalyticsClientFactory previous = SetAnalyticsClientFactory(nullptr);
  // The error is due when the thread object is constructed, not at the first hit.
  EXPECT_THROW(TSendThread thread, EInvalidOperation);
  // Reached even when the expectation above fails, since EXPECT_THROW does not leave the test.
  SetAnalyticsClientFactory(previous);
}

}  // namespace
