// The Linux edition's analytics client against a loopback collection endpoint.
#include <gtest/gtest.h>
#include <httplib.h>

#include "analytics/curl/uAnalyticsHttpClient.h"
#include "analytics/uGoogleAnalytics.h"
#include "fixtures/TestServer.h"

using namespace std::chrono_literals;

namespace {

fixtures::Route Answer(int status) {
  fixtures::Route route;
  route.Body = "answer";
  route.Status = status;
  return route;
}

// Ok has to follow the status class: 299 is the last success, and an error text is expected
// exactly when Ok is false.
TEST(AnalyticsHttpClient, OnlyA2xxAnswerIsASuccess) {
  fixtures::TestServer server;
  TAnalyticsHttpClient client("agent/1", {2000ms, 5000ms});
  struct Case {
    int status;
    bool ok;
  };
  for (const Case c :
       {Case{200, true}, Case{204, true}, Case{299, true}, Case{302, false}, Case{404, false}, Case{500, false}}) {
    fixtures::Route route = Answer(c.status);
    // The redirect gets a real target, so that following it would show up in the count for
    // /elsewhere below.
    if (c.status == 302) route.RedirectTo = "/elsewhere";
    server.Set("/collect", route);
    const TPostResult result = client.PostEmptyForm(server.Url("/collect?v=1"));
    EXPECT_EQ(result.Ok, c.ok) << c.status;
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Error.empty(), c.ok) << c.status;
  }
  EXPECT_EQ(server.CountFor("/elsewhere"), 0u);

  // A DEL left raw by the hit encoding still gets through.
  server.Set("/collect", Answer(200));
  // The raw byte 127 is appended after Url has built the address, and the server has to see it as
  // %7F.
  EXPECT_TRUE(client.PostEmptyForm(server.Url("/collect?el=a") + "\x7F").Ok);
  EXPECT_EQ(server.Requests().back().Target, "/collect?el=a%7F");

  // With no listener there is no HTTP answer at all, which the result shows as status 0 plus an
  // error text.
  const TPostResult refused = client.PostEmptyForm(fixtures::TestServer::ClosedPortUrl("/collect"));
  EXPECT_FALSE(refused.Ok);
  EXPECT_EQ(refused.Status, 0);
  EXPECT_FALSE(refused.Error.empty());
}

TEST(AnalyticsHttpClient, TheTrackersHitsArriveAsEmptyFormPostsWithTheUserAgent) {
  fixtures::TestServer server;
  server.Set("/collect", {});
  // The factory must be in place before the tracker is made, and the inner block destroys the
  // tracker before the previous factory returns.
  const TAnalyticsClientFactory previous = SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
  {
    TTrackerOptions options;
    options.CollectionHost = "127.0.0.1:" + std::to_string(server.Port());
    options.Send.IdleInterval = 5ms;
    TTrackerIdentity identity;
    identity.TrackID = "UA-9-9";
    identity.VolumeSerial = "0000ABCD";
    TGoogleAnalyticTracker tracker(identity, options);
    tracker.SendEvent(atOpen, "Mini Installer");
    tracker.SendCrash("EAccessViolation");
    // Destroying a tracker drops hits still in its queue, so both must have left before the block
    // ends.
    ASSERT_TRUE(tracker.WaitUntilSent(10s));
  }
  SetAnalyticsClientFactory(previous);

  const auto hits = server.RequestsFor("/collect");
  ASSERT_EQ(hits.size(), 2u);
  for (const auto& hit : hits) {
    EXPECT_EQ(hit.Method, "POST");
    EXPECT_EQ(hit.Body, "");
    EXPECT_EQ(hit.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(hit.Header("User-Agent"), TSendThread::UserAgent);
  }
  // The ampersands on both sides pin the whole parameter, so a longer label could not match.
  EXPECT_NE(hits[0].Target.find("&el=Mini%20Installer&"), std::string::npos) << hits[0].Target;
  EXPECT_NE(hits[1].Target.find("&exd=EAccessViolation&exf=1"), std::string::npos) << hits[1].Target;
}

}  // namespace
