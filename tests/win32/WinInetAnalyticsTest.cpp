// The WinInet analytics client against a loopback collector: the hit arrives
// as an empty form POST with the product's user agent; a refused or failing
// collector is a failed post with its reason, never an exception.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <mutex>
#include <string>

#include "LoopbackServer.h"
#include "analytics/wininet/WinInetAnalyticsClient.h"

namespace {

// What the collector's handler copied from the latest request. The handler fills it by position,
// so the order of the fields must match its list.
struct TSeen {
  std::string Method, Target, Agent, ContentType, Body;
  int Count = 0;
};

TEST(WinInetAnalyticsClient, PostsAnEmptyFormWithTheUserAgent) {
  LoopbackServer server;
  std::mutex lock;
  TSeen seen;
  server.Routes().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a thread of the server's while the test's own thread waits in the post,
    // so both take the lock to touch seen.
    const std::lock_guard<std::mutex> guard(lock);
    // The new value is complete before it replaces the old one, so the count carries over: 0 + 1
    // gives 1 for the first hit, and a repeated one would show as 2.
    seen = {req.method, req.target,    req.get_header_value("User-Agent"), req.get_header_value("Content-Type"),
            req.body,   seen.Count + 1};
    res.status = 204;
  });
  server.Routes().Post("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("down", "text/plain");
  });
  server.Start();

  const auto client = CreateWinInetAnalyticsClient("Tillwright setup/2.5", {});
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  const TPostResult sent = client->PostEmptyForm(base + "/collect?v=1&t=event&ea=User%20x");
  EXPECT_TRUE(sent.Ok) << sent.Error;
  EXPECT_EQ(sent.Status, 204);
  EXPECT_TRUE(sent.Error.empty());
  {
    const std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(seen.Count, 1);
    EXPECT_EQ(seen.Method, "POST");
    EXPECT_EQ(seen.Target, "/collect?v=1&t=event&ea=User%20x") << "the query travels as it was encoded";
    EXPECT_EQ(seen.Agent, "Tillwright setup/2.5");
    EXPECT_EQ(seen.ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.Body, "");
  }

  // An answer did arrive here, so its status and body are kept beside the error text, though the
  // post counts as failed.
  const TPostResult broken = client->PostEmptyForm(base + "/broken");
  EXPECT_FALSE(broken.Ok);
  EXPECT_EQ(broken.Status, 500);
  EXPECT_EQ(broken.Body, "down");
  EXPECT_FALSE(broken.Error.empty());
}

TEST(WinInetAnalyticsClient, AnUnreachableOrInvalidAddressIsAFailedPost) {
  const int closedPort = ClosedLoopbackPort();
  const auto client = CreateWinInetAnalyticsClient("agent", {});
  // A refused connection, a scheme other than HTTP and a text that is no URL.
  for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closedPort) + "/collect",
                                 std::string("ftp://127.0.0.1/collect"), std::string("not a url")}) {
    SCOPED_TRACE(url);
    const TPostResult result = client->PostEmptyForm(url);
    EXPECT_FALSE(result.Ok);
    // No HTTP answer came, so the status stays 0, unlike the 500 of a collector that answers with
    // a failure.
    EXPECT_EQ(result.Status, 0);
    EXPECT_FALSE(result.Error.empty());
  }
}

}  // namespace
