/*
 * Runs the tracker, its send thread and the HTTP client against a test server on the loopback
 * address. A test queues hits, waits until the server has recorded enough requests for /collect,
 * and reads the hits back from their query strings. The route's answer steers the thread: a
 * success moves it to the next hit, a failure makes it pause and try again. Tests that need hits
 * to pile up block the handler with a gate, which must be opened before the tracker can be
 * destroyed, since destruction waits for the attempt in flight. The last test drives the HTTP
 * client alone.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QUrlQuery>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "analytics/uAnalyticsHttpClient.h"
#include "analytics/uGoogleAnalytics.h"
#include "fixtures/TestServer.h"

using namespace std::chrono_literals;

namespace {

// Upper limit for waits that should succeed. They return as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr auto kBudget = 10s;

// Query parameters of a recorded hit, decoded, in the order they were sent.
QList<std::pair<QString, QString>> Params(const fixtures::RecordedRequest& r) {
  const auto mark = r.Target.find('?');
  if (mark == std::string::npos) return {};
  return QUrlQuery(QString::fromStdString(r.Target.substr(mark + 1))).queryItems(QUrl::FullyDecoded);
}

QString Param(const fixtures::RecordedRequest& r, const QString& key) {
  for (const auto& [k, v] : Params(r))
    if (k == key) return v;
  // The marker keeps a missing parameter apart from one sent with an empty value, such as "aid=".
  return QStringLiteral("<absent>");
}

bool Has(const fixtures::RecordedRequest& r, const char* key) {
  return Param(r, QLatin1String(key)) != QStringLiteral("<absent>");
}

fixtures::Route Answer(int status) {
  fixtures::Route route;
  route.Body = "answer";
  route.Status = status;
  return route;
}

// A handler that holds every request until Release, so hits stay queued meanwhile.
class TGate {
 public:
  void Hold() {
    std::unique_lock lock(FLock);
    // The predicate makes the order irrelevant: a request that arrives after Release finds FOpen
    // set and passes without waiting. The gate does not close again.
    FChanged.wait(lock, [&] { return FOpen; });
  }
  void Release() {
    {
      std::lock_guard lock(FLock);
      FOpen = true;
    }
    // Wakes all waiters, as more than one handler call may be held at the same moment.
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FOpen = false;
};

class SendTest : public ::testing::Test {
 protected:
  // Gives /collect a default answer before any tracker exists. Tests that want failures or delays
  // replace it with SetHandler.
  SendTest() { server.Set("/collect", {}); }

  TTrackerOptions Options() const {
    TTrackerOptions options;
    options.CollectionHost = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    // Short times keep the tests quick. A test that measures one of them starts from these options
    // and overrides just that value.
    options.Send.IdleInterval = 5ms;
    options.Send.RetryPause = 10ms;
    options.Send.Timeouts = {2000ms, 5000ms};
    return options;
  }
  std::unique_ptr<TGoogleAnalyticTracker> MakeTracker(TTrackerIdentity identity) {
    return std::make_unique<TGoogleAnalyticTracker>(identity, Options());
  }
  // Reads the fixture's identity at the moment of the call, so a test that wants a different one
  // must edit it first.
  std::unique_ptr<TGoogleAnalyticTracker> MakeTracker() { return MakeTracker(identity); }

  std::vector<fixtures::RecordedRequest> WaitForHits(std::size_t count) {
    // A timeout is reported but does not end the test, and more requests than asked for may be
    // returned. Callers therefore check the size themselves before they index the result.
    EXPECT_TRUE(server.WaitForRequests("/collect", count, kBudget)) << "only " << server.CountFor("/collect");
    return server.RequestsFor("/collect");
  }

  // Blanks around the values show that the tracker trims what it should.
  TTrackerIdentity identity{QStringLiteral(" UA-9-9 \t"),
                            QStringLiteral("0000ABCD"),
                            QStringLiteral(" quayline_tillwright "),
                            QStringLiteral("Quayline mini-installer"),
                            QStringLiteral("  Corvane Quayline mini-installer"),
                            QStringLiteral("1.2.3 (Build: 4)"),
                            QStringLiteral("http://site.test/ "),
                            QStringLiteral("1.2.3.4")};
  // As a fixture member it outlives the trackers, which are locals of the test bodies, so a send
  // thread does not lose its server while still working.
  fixtures::TestServer server;
};

TEST_F(SendTest, EventHitsCarryTheIdentityAndArriveInQueueOrder) {
  auto tracker = MakeTracker();
  const QStringList labels = {"Mini Installer", "User_downloaded_TW_success", "a/b:c(d)", "4", "5"};
  tracker->SendEvent(atOpen, labels[0]);
  // The first label went out with atOpen and the rest go with atMiniInstaller, which the check of
  // ea below relies on.
  for (int i = 1; i < labels.size(); ++i) tracker->SendEvent(atMiniInstaller, labels[i]);

  const auto hits = WaitForHits(labels.size());
  ASSERT_EQ(hits.size(), std::size_t(labels.size()));
  // MD5 of "0000ABCD", the volume serial text.
  const QString clientId = QStringLiteral("7665fb8f3cfd42e77778d10d4a4cb888");
  for (int i = 0; i < labels.size(); ++i) {
    const auto& hit = hits[i];
    EXPECT_EQ(hit.Method, "POST");
    EXPECT_EQ(hit.Body, "");
    EXPECT_EQ(hit.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(hit.Header("User-Agent"), TSendThread::UserAgent);
    QStringList keys;
    for (const auto& [k, v] : Params(hit)) keys << k;
    // The joined list checks presence, order and absence in one go: neither action used here adds
    // sc, and no exception parameter may appear.
    EXPECT_EQ(keys.join(','), QStringLiteral("v,tid,cid,t,uid,aid,an,av,ec,ea,el,ev"));
    EXPECT_EQ(Param(hit, "tid"), "UA-9-9");
    EXPECT_EQ(Param(hit, "cid"), clientId);
    EXPECT_EQ(Param(hit, "uid"), clientId);
    EXPECT_EQ(Param(hit, "aid"), "quayline_tillwright");
    // The name is put together from two identity fields: the trimmed title "Corvane Quayline
    // mini-installer" and the version "1.2.3 (Build: 4)" inside "[ver. ...]". The category repeats
    // the result.
    EXPECT_EQ(Param(hit, "an"), "Corvane Quayline mini-installer [ver. 1.2.3 (Build: 4)]");
    EXPECT_EQ(Param(hit, "ec"), Param(hit, "an"));
    EXPECT_EQ(Param(hit, "av"), "1.2.3.4");
    EXPECT_EQ(Param(hit, "ea"), i == 0 ? "atOpen" : "atMiniInstaller");
    EXPECT_EQ(Param(hit, "el"), labels[i]);
    EXPECT_EQ(Param(hit, "ev"), "1");
  }
}

TEST_F(SendTest, CrashesAndExceptionsAreExceptionHitsWithoutAnAction) {
  auto tracker = MakeTracker();
  tracker->SendCrash(QStringLiteral("EAccessViolation"));
  tracker->SendException(QStringLiteral("EConvertError"));

  const auto hits = WaitForHits(2);
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& hit : hits) {
    EXPECT_EQ(Param(hit, "t"), "exception");
    // The missing sc matters as well: an exception hit would carry it if its action were
    // atStartApp or atCloseApp.
    for (const char* key : {"ec", "ea", "el", "ev", "sc"}) EXPECT_FALSE(Has(hit, key)) << key;
  }
  EXPECT_EQ(Param(hits[0], "exd"), "EAccessViolation");
  // A crash is marked fatal with 1, an ordinary exception with 0.
  EXPECT_EQ(Param(hits[0], "exf"), "1");
  EXPECT_EQ(Param(hits[1], "exd"), "EConvertError");
  EXPECT_EQ(Param(hits[1], "exf"), "0");
}

TEST_F(SendTest, ABlankPropertyIdQueuesNothing) {
  // Not empty but blank, so the tracker has to trim the id before it tests it.
  identity.TrackID = QStringLiteral("  ");
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, QStringLiteral("Mini Installer"));
  tracker->SendCrash(QStringLiteral("EAccessViolation"));
  // Nothing can announce a hit that never comes; the idle thread polls every 5 ms.
  EXPECT_FALSE(server.WaitForRequests("/collect", 1, 300ms));
}

TEST_F(SendTest, AHitIsTriedSevenTimesWithAPauseAfterEachThenTheNextOneIsTaken) {
  constexpr auto pause = 40ms;
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  // The handler runs outside the test's thread, hence the lock around arrivals. It refers to
  // locals of this test, so the tracker is declared after them: it is destroyed first and stops
  // sending while they still exist.
  server.SetHandler("/collect", [&](const httplib::Request&, httplib::Response& res) {
    {
      std::lock_guard guard(lock);
      arrivals.push_back(std::chrono::steady_clock::now());
    }
    arrived.notify_all();
    res.status = 500;
  });
  TTrackerOptions options = Options();
  options.Send.RetryPause = pause;
  TGoogleAnalyticTracker tracker(identity, options);
  for (const char* label : {"one", "two", "three"}) tracker.SendEvent(atOpen, QLatin1String(label));

  // Fifteen is the smallest count that shows both changes of hit: seven attempts for "one", seven
  // for "two" and the first for "three".
  const auto hits = WaitForHits(15);
  ASSERT_GE(hits.size(), 15u);
  for (std::size_t i = 0; i < 15; ++i) {
    // Attempts 0 to 6 belong to "one", 7 to 13 to "two", and 14 is the first of "three".
    const char* expected = i < 7 ? "one" : i < 14 ? "two" : "three";
    EXPECT_EQ(Param(hits[i], "el"), expected) << "attempt " << i;
  }
  // Every failed attempt is followed by the pause, also the last one of a hit.
  std::unique_lock guard(lock);
  // The server's record and arrivals are filled separately, so having 15 requests does not yet
  // mean having 15 times.
  ASSERT_TRUE(arrived.wait_for(guard, kBudget, [&] { return arrivals.size() >= 15; }));
  // Just a lower bound is checked, because each gap also contains the time of the request itself.
  for (std::size_t i = 1; i < 15; ++i) EXPECT_GE(arrivals[i] - arrivals[i - 1], pause) << "before attempt " << i;
}

TEST_F(SendTest, AQueuedHitWakesAnIdleThreadAtOnce) {
  TTrackerOptions options = Options();
  // Were the queue only looked at when the idle look comes round, the hit
  // would wait an hour.
  options.Send.IdleInterval = std::chrono::hours(1);
  TGoogleAnalyticTracker tracker(identity, options);
  tracker.SendEvent(atOpen, QStringLiteral("Mini Installer"));
  // The first hit must be gone before the second is queued. Otherwise the thread could pick up
  // both while awake, and no wake-up would be tested.
  ASSERT_TRUE(tracker.WaitUntilSent(kBudget));
  // Nothing announces that the thread has gone back to sleep on its empty
  // queue; a moment makes it all but certain.
  std::this_thread::sleep_for(20ms);
  tracker.SendEvent(atMiniInstaller, QStringLiteral("User_downloaded_TW_success"));

  const auto hits = WaitForHits(2);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(Param(hits[1], "el"), "User_downloaded_TW_success");
}

TEST_F(SendTest, WaitUntilSentReturnsWhenTheQueueHasDrainedOrTheBudgetIsSpent) {
  TGate gate;
  server.SetHandler("/collect", [&](const httplib::Request&, httplib::Response& res) {
    gate.Hold();
    res.status = 200;
  });
  auto tracker = MakeTracker();
  // A budget of zero is enough when there is nothing to send: an empty queue counts as drained
  // without any waiting.
  EXPECT_TRUE(tracker->WaitUntilSent(0ms)) << "nothing queued yet";
  tracker->SendEvent(atOpen, QStringLiteral("one"));
  tracker->SendEvent(atOpen, QStringLiteral("two"));
  // Makes sure that the first hit has reached the handler and hangs at the gate, so the short wait
  // below meets a hit in flight.
  ASSERT_TRUE(server.WaitForRequests("/collect", 1, kBudget));
  // The first hit is held in flight: the budget runs out.
  EXPECT_FALSE(tracker->WaitUntilSent(30ms));
  gate.Release();
  EXPECT_TRUE(tracker->WaitUntilSent(kBudget));
  // True means sent: both answers are in, nothing is left behind.
  EXPECT_EQ(server.CountFor("/collect"), 2u);
}

TEST_F(SendTest, ASuccessAfterAFailureResetsTheCountForTheNextHit) {
  // Counts the attempts for "one" alone. It is atomic because the handler runs outside the test's
  // thread.
  std::atomic<int> firstHitAttempts{0};
  server.SetHandler("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string label = req.get_param_value("el");
    if (label == "one")
      res.status = ++firstHitAttempts == 1 ? 500 : 200;
    else if (label == "two")
      res.status = 500;
    else
      res.status = 200;
  });
  auto tracker = MakeTracker();
  for (const char* label : {"one", "two", "three"}) tracker->SendEvent(atOpen, QLatin1String(label));

  // Ten requests are two for "one" (500, then 200), seven for "two" and one for "three".
  const auto hits = WaitForHits(10);
  ASSERT_GE(hits.size(), 10u);
  QStringList order;
  for (const auto& hit : hits) order << Param(hit, "el");
  // If the failure of "one" still counted, "two" would be given up after six attempts instead of
  // seven.
  EXPECT_EQ(order.join(','), QStringLiteral("one,one,two,two,two,two,two,two,two,three"));
}

TEST_F(SendTest, ALaterClientIdLeavesQueuedHitsAlone) {
  TGate gate;
  server.SetHandler("/collect", [&](const httplib::Request&, httplib::Response& res) {
    gate.Hold();
    res.status = 200;
  });
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, QStringLiteral("in flight"));
  // With the first hit stuck at the gate, the second is certain to be still waiting when the
  // client id changes.
  ASSERT_TRUE(server.WaitForRequests("/collect", 1, kBudget));
  tracker->SendEvent(atOpen, QStringLiteral("queued"));
  tracker->SetClientID(QStringLiteral("f00dfeedf00dfeedf00dfeedf00dfeed"));
  tracker->SendEvent(atClose, QStringLiteral("after"));
  gate.Release();

  const auto hits = WaitForHits(3);
  ASSERT_EQ(hits.size(), 3u);
  // The id is fixed when a hit is queued, not when it is sent: the two earlier hits keep the MD5
  // of the volume serial, and the one queued after SetClientID has the new id in both cid and uid.
  EXPECT_EQ(Param(hits[0], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
  EXPECT_EQ(Param(hits[1], "el"), "queued");
  EXPECT_EQ(Param(hits[1], "cid"), "7665fb8f3cfd42e77778d10d4a4cb888");
  EXPECT_EQ(Param(hits[2], "cid"), "f00dfeedf00dfeedf00dfeedf00dfeed");
  EXPECT_EQ(Param(hits[2], "uid"), "f00dfeedf00dfeedf00dfeedf00dfeed");
}

TEST_F(SendTest, DestructionFinishesTheAttemptInFlightAndDropsTheRest) {
  TGate gate;
  std::atomic<bool> answered{false};
  server.SetHandler("/collect", [&](const httplib::Request&, httplib::Response& res) {
    gate.Hold();
    res.status = 200;
    answered = true;
  });
  auto tracker = MakeTracker();
  tracker->SendEvent(atOpen, QStringLiteral("in flight"));
  ASSERT_TRUE(server.WaitForRequests("/collect", 1, kBudget));
  tracker->SendEvent(atOpen, QStringLiteral("never sent"));

  // The destructor blocks until the attempt is over, so it runs on another thread. On this one it
  // would wait for a gate that nobody is left to open.
  auto destroyed = std::async(std::launch::async, [&] { tracker.reset(); });
  // The destructor cannot return while the answer is held back.
  EXPECT_EQ(destroyed.wait_for(50ms), std::future_status::timeout);
  gate.Release();
  ASSERT_EQ(destroyed.wait_for(kBudget), std::future_status::ready);
  // The handler sets the flag before its response goes out, so a destructor that waited for the
  // answer cannot finish with the flag still false.
  EXPECT_TRUE(answered);
  // One request in total shows that the second hit was discarded and not sent on the way out.
  EXPECT_EQ(server.CountFor("/collect"), 1u);
}

TEST(AnalyticsHttpClient, OnlyA2xxAnswerIsASuccess) {
  fixtures::TestServer server;
  const TAnalyticsHttpClient client(QStringLiteral("agent/1"), {2000ms, 5000ms});
  struct Case {
    int status;
    bool ok;
  };
  for (const Case c :
       {Case{200, true}, Case{204, true}, Case{299, true}, Case{302, false}, Case{404, false}, Case{500, false}}) {
    fixtures::Route route = Answer(c.status);
    // A client that followed the redirect would leave a request for /elsewhere, which the count
    // after the loop rules out.
    if (c.status == 302) route.RedirectTo = "/elsewhere";
    server.Set("/collect", route);
    const TPostResult result = client.PostEmptyForm(QString::fromStdString(server.Url("/collect?v=1")));
    EXPECT_EQ(result.Ok, c.ok) << c.status;
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Error.isEmpty(), c.ok) << c.status;
  }
  EXPECT_EQ(server.CountFor("/elsewhere"), 0u);

  // A DEL left raw by the hit encoding still gets through.
  server.Set("/collect", Answer(200));
  EXPECT_TRUE(client.PostEmptyForm(QString::fromStdString(server.Url("/collect?el=a")) + QChar(0x7F)).Ok);
  // The character goes in raw but must arrive as %7F, so the target on the wire differs from the
  // text that was passed.
  EXPECT_EQ(server.Requests().back().Target, "/collect?el=a%7F");

  const TPostResult refused =
      client.PostEmptyForm(QString::fromStdString(fixtures::TestServer::ClosedPortUrl("/collect")));
  EXPECT_FALSE(refused.Ok);
  // Status 0 stands for no answer received, as opposed to an HTTP failure, which keeps its code,
  // such as 404.
  EXPECT_EQ(refused.Status, 0);
  EXPECT_FALSE(refused.Error.isEmpty());
}

}  // namespace
