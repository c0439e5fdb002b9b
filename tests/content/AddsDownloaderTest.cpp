/*
 * Runs the ad downloader over real HTTP against a server owned by the test. A fetch asks the zone
 * for an HTML fragment, then loads the picture the fragment names, and the ad joins Adds() only
 * while the test thread handles events, which is why the tests wait with QTest::qWaitFor. Gate
 * holds chosen answers back on the server's side, so the test decides in which order pictures
 * arrive and whether a transfer is still open when the downloader is destroyed. Handlers run on
 * server threads, so counters they share with the test are atomic.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "content/uAddDownloadThread.h"
#include "content/uAddsDownloader.h"
#include "fixtures/TestServer.h"
#include "transfer/curl/ICredentialsPrompt.h"
#include "transfer/uWinInetRequest.h"

namespace {

using namespace std::chrono_literals;

// An upper limit only: qWaitFor returns as soon as its condition holds, so a passing run does not
// spend this time.
constexpr int kWaitMs = 15000;
const std::string kZonePath = "/www/delivery/afr.php";

// Holds server responses until the test lets each one go.
class Gate {
 public:
  void Open(const std::string& name) {
    {
      std::lock_guard lock(FMutex);
      // The name stays in the set, so a gate opened before its request arrives still lets that
      // request through.
      FOpen.insert(name);
    }
    FChanged.notify_all();
  }
  void OpenAll() {
    {
      std::lock_guard lock(FMutex);
      FAll = true;
    }
    FChanged.notify_all();
  }
  void Pass(const std::string& name) {
    std::unique_lock lock(FMutex);
    // The result is ignored: after 20 seconds the answer goes out as if the gate were open, so a
    // stuck test cannot hold a server thread forever.
    FChanged.wait_for(lock, 20s, [&] { return FAll || FOpen.count(name) > 0; });
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::set<std::string> FOpen;
  bool FAll = false;
};

class AddsFetch : public ::testing::Test {
 protected:
  // Also runs after a failed ASSERT, so handlers still held in Pass wake at once instead of
  // sitting out their time limit.
  void TearDown() override { FGate.OpenAll(); }

  std::string ZoneUrl() const { return FServer.Url(kZonePath + "?zoneid=43"); }
  std::string Url(const std::string& path) const { return FServer.Url(path); }

  // An ad fragment as the zone script writes it: link, banner, hidden view counter.
  std::string AdHtml(const std::string& picturePath, const std::string& beaconQuery = "bannerid=7&amp;zoneid=43") {
    // The two img tags are told apart by their order: the first is the picture, the one behind it
    // the view counter. Both the link and the counter carry "&amp;", since the parser treats the
    // two differently.
    return "<a href='" + Url("/click?ad=7&amp;dest=home") + "' target='_blank'><img src='" + Url(picturePath) +
           "' width='500' height='175' alt='' title='' border='0' /></a><div id='beacon_7' style='position: "
           "absolute; visibility: hidden;'><img src='" +
           Url("/www/delivery/lg.php?" + beaconQuery) + "' width='0' height='0' alt='' /></div>";
  }

  void Serve(const std::string& path, const std::string& body, int status = 200) {
    fixtures::Route route;
    route.Body = body;
    route.Status = status;
    route.ContentType = "text/html; charset=UTF-8";
    FServer.Set(path, route);
  }

  // Starts count fetches and waits until every one has ended.
  void FetchAll(TAddsDownloader& downloader, int count, const std::string& url) {
    downloader.DownloadAndCacheAds(url, count);
    // A failed ASSERT leaves only this helper and the calling test goes on, so callers check the
    // list themselves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.RunningFetches() == 0; }, kWaitMs));
  }

  fixtures::TestServer FServer;
  Gate FGate;
};

TEST_F(AddsFetch, ThreeOfTenSucceedAndJoinInTheOrderTheyFinished) {
  // Fetches 2, 5 and 9 (in the order the zone is asked) yield pictures a, b, c;
  // the others fail in all the ways that give no ad.
  std::atomic<int> zoneRequests{0};
  FServer.SetHandler(kZonePath, [&](const httplib::Request&, httplib::Response& res) {
    // Ten fetches run at once, so n numbers the requests as they reach the handler, not the
    // fetches as they were started. The atomic increment gives each request its own number.
    const int n = ++zoneRequests;
    std::string html;
    switch (n) {
      case 2:
        html = AdHtml("/pic/a.png");
        break;
      case 5:
        html = AdHtml("/pic/b.png");
        break;
      case 9:
        html = AdHtml("/pic/c.png");
        break;
      case 4:
        html = "<a href='http://x.example/'>no picture</a>";
        break;
      case 6:
        html = AdHtml("/pic/missing.png");
        break;
      case 8:
        html = AdHtml("/pic/empty.png");
        break;
      // Leaves html empty with a success status: an answer without any fragment.
      case 3:
        break;
      default:
        // Request 7 gets 404, requests 1 and 10 get 500, all with an empty body.
        res.status = n == 7 ? 404 : 500;
        break;
    }
    res.set_content(html, "text/html");
  });
  for (const std::string name : {"a", "b", "c"}) {
    // The name is captured by value because the handler is called long after this loop has moved
    // on.
    FServer.SetHandler("/pic/" + name + ".png", [this, name](const httplib::Request&, httplib::Response& res) {
      FGate.Pass(name);
      res.set_content("picture " + name, "image/png");
    });
  }
  Serve("/pic/missing.png", "", 404);
  Serve("/pic/empty.png", "");

  TAddsDownloader downloader;
  int arrivals = 0;
  downloader.SetOnAddArrived([&] { ++arrivals; });
  downloader.DownloadAndCacheAds(ZoneUrl(), 10);
  // No events have been handled since the start, so no end and no ad can have been taken in yet,
  // however fast the server answers.
  EXPECT_EQ(downloader.RunningFetches(), 10);
  EXPECT_TRUE(downloader.Adds().empty());

  // The zone handed out a, b, c, but the gates open as b, c, a. Waiting for each ad to join before
  // opening the next gate makes the order of finishing certain.
  for (const auto& [name, count] : {std::pair{"b", 1u}, std::pair{"c", 2u}, std::pair{"a", 3u}}) {
    FGate.Open(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.Adds().size() == count; }, kWaitMs)) << name;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return downloader.RunningFetches() == 0; }, kWaitMs));

  ASSERT_EQ(downloader.Adds().size(), 3u);
  EXPECT_EQ(arrivals, 3);
  EXPECT_EQ(downloader.Adds()[0]->PictureData(), "picture b");
  EXPECT_EQ(downloader.Adds()[1]->PictureData(), "picture c");
  EXPECT_EQ(downloader.Adds()[2]->PictureData(), "picture a");
  EXPECT_EQ(FServer.CountFor(kZonePath), 10u);
  EXPECT_EQ(FServer.CountFor("/www/delivery/lg.php"), 0u) << "the view counter is the rotation's to call";
}

TEST_F(AddsFetch, AdAddressesAreTakenFromTheFragment) {
  Serve(kZonePath, AdHtml("/pic/banner.png", "bannerid=7&amp;campaignid=3&amp;zoneid=43&amp;cb=ab12"));
  // The bytes hold a NUL, so the length is given: 8 up to the second line feed, 1 for the NUL and
  // 6 for "banner" make 15. Without it the string would end at the NUL and the test could not show
  // that binary data arrives whole.
  const std::string banner("\x89PNG\r\n\x1a\n\0banner", 15);
  Serve("/pic/banner.png", banner);

  TAddsDownloader downloader;
  // Stamps taken before and after enclose the one in the request. They count whole seconds, so all
  // three may be equal and the bounds below are inclusive.
  const std::int64_t before = AdRequestStamp();
  FetchAll(downloader, 1, ZoneUrl());
  const std::int64_t after = AdRequestStamp();

  ASSERT_EQ(downloader.Adds().size(), 1u);
  TAdd& ad = *downloader.Adds()[0];
  // The link keeps its "&amp;" as written, while the view counter's address in the next check has
  // them turned into "&".
  EXPECT_EQ(ad.Url(), Url("/click?ad=7&amp;dest=home"));
  EXPECT_EQ(ad.ViewDummyImgUrl(), Url("/www/delivery/lg.php?bannerid=7&campaignid=3&zoneid=43&cb=ab12"));
  EXPECT_EQ(ad.PictureData(), banner);

  // The zone is asked with one local-time stamp in both parameters.
  const auto zone = FServer.RequestsFor(kZonePath);
  ASSERT_EQ(zone.size(), 1u);
  const QRegularExpression form(QStringLiteral("^/www/delivery/afr\\.php\\?zoneid=43&cb=(-?\\d+)&n=(-?\\d+)$"));
  const QRegularExpressionMatch match = form.match(QString::fromStdString(zone[0].Target));
  ASSERT_TRUE(match.hasMatch()) << zone[0].Target;
  EXPECT_EQ(match.captured(1), match.captured(2));
  EXPECT_GE(match.captured(1).toLongLong(), before);
  EXPECT_LE(match.captured(1).toLongLong(), after);
  EXPECT_EQ(FServer.RequestsFor("/pic/banner.png").size(), 1u);
}

TEST_F(AddsFetch, FragmentWithOnePictureStillGivesAnAd) {
  Serve(kZonePath, "<a href='https://partner.example/'><img src='" + Url("/pic/only.png") + "' /></a>");
  Serve("/pic/only.png", "only");
  TAddsDownloader downloader;
  FetchAll(downloader, 1, ZoneUrl());
  ASSERT_EQ(downloader.Adds().size(), 1u);
  EXPECT_EQ(downloader.Adds()[0]->Url(), "https://partner.example/");
  // With no second img behind the banner the view address stays empty; the banner's own address is
  // not used in its place.
  EXPECT_EQ(downloader.Adds()[0]->ViewDummyImgUrl(), "");
  EXPECT_EQ(downloader.Adds()[0]->PictureData(), "only");
}

// Each row breaks one link of the chain and leaves the rest good: the 500 answer still carries a
// usable fragment and the 404 picture still has bytes. An ad that appears therefore points to the
// one check that was missed.
TEST_F(AddsFetch, FailedOrEmptyFetchesGiveNoAd) {
  const struct {
    const char* what;
    std::string zoneBody;
    int zoneStatus;
    int pictureStatus;
    std::string pictureBody;
  } cases[] = {
      {"empty response", "", 200, 200, "pic"},
      {"zone error status", AdHtml("/pic/p.png"), 500, 200, "pic"},
      {"no banner picture", "<a href='https://partner.example/'>text ad</a>", 200, 200, "pic"},
      {"picture missing", AdHtml("/pic/p.png"), 200, 404, "pic"},
      {"picture without bytes", AdHtml("/pic/p.png"), 200, 200, ""},
  };
  for (const auto& c : cases) {
    Serve(kZonePath, c.zoneBody, c.zoneStatus);
    Serve("/pic/p.png", c.pictureBody, c.pictureStatus);
    TAddsDownloader downloader;
    FetchAll(downloader, 2, ZoneUrl());
    EXPECT_TRUE(downloader.Adds().empty()) << c.what;
  }

  TAddsDownloader unreachable;
  // Here the connection itself fails, so there is no status to look at, unlike in the rows above.
  FetchAll(unreachable, 2, fixtures::TestServer::ClosedPortUrl(kZonePath + "?zoneid=43"));
  EXPECT_TRUE(unreachable.Adds().empty());
}

TEST_F(AddsFetch, AnswersOverTheirCapsGiveNoAd) {
  // The padding alone is 1024 bytes over the cap, whatever the fragment's length. The addresses
  // stand in front of it, so a fragment merely cut at the cap would still give an ad; the row
  // shows that it is refused instead.
  const std::string padding(kAdFragmentCap + 1024, ' ');
  const struct {
    const char* what;
    std::string zoneBody;
    std::size_t pictureSize;
    bool ad;
  } cases[] = {
      {"fragment past its cap", AdHtml("/pic/p.png") + padding, 100, false},
      {"picture past its cap", AdHtml("/pic/p.png"), static_cast<std::size_t>(kAdPictureCap) + 1, false},
      {"large picture within its cap", AdHtml("/pic/p.png"), 1 << 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(kZonePath, c.zoneBody);
    Serve("/pic/p.png", std::string(c.pictureSize, 'p'));
    TAddsDownloader downloader;
    FetchAll(downloader, 1, ZoneUrl());
    ASSERT_EQ(downloader.Adds().size(), c.ad ? 1u : 0u);
    if (c.ad) {
      // 1 << 20 is 1048576 bytes, and the full size shows that nothing was cut on the way.
      EXPECT_EQ(downloader.Adds()[0]->PictureData().size(), c.pictureSize);
    }
  }
}

TEST_F(AddsFetch, AtTheEndRunningFetchesAreAbandonedNotAwaited) {
  std::atomic<int> answered{0};
  FServer.SetHandler(kZonePath, [&](const httplib::Request&, httplib::Response& res) {
    FGate.Pass("zone");  // a zone that never answers while the test runs
    res.set_content(AdHtml("/pic/late.png"), "text/html");
    ++answered;
  });
  Serve("/pic/late.png", "late");

  auto downloader = std::make_unique<TAddsDownloader>();
  downloader->DownloadAndCacheAds(ZoneUrl(), 4);
  // All four requests must have reached the server before the end, otherwise the test would not
  // show that transfers already under way are aborted.
  ASSERT_TRUE(FServer.WaitForRequests(kZonePath, 4, 10s));
  downloader.reset();
  EXPECT_EQ(answered.load(), 0) << "the end waited for the ad server";
  // The transfers were aborted: the fetches end while the server still holds them.
  EXPECT_TRUE(QTest::qWaitFor([] { return TAddDownloadThread::RunningThreads() == 0; }, kWaitMs));
  // The gate gives up after 20 seconds, so a zero here also shows that the fetches did not end
  // merely because the hold ran out.
  EXPECT_EQ(answered.load(), 0);
  // Hand-overs queued before the end must not reach the freed downloader.
  QCoreApplication::processEvents();
}

// A credentials question that the user has not answered yet.
class PendingQuestion : public ICredentialsPrompt {
 public:
  // Blocks the fetch that asks until Answer is called or 30 seconds pass. It returns false and
  // leaves the strings untouched, so the fetch gets no credentials to try.
  bool AskCredentials(int, const std::string&, std::string&, std::string&) override {
    std::unique_lock lock(FLock);
    FAsked = true;
    FChanged.notify_all();
    FChanged.wait_for(lock, 30s, [this] { return FAnswered; });
    // Cleared on the way out, so Asked() tells whether the question is open now, not whether it
    // was ever put.
    FAsked = false;
    return false;
  }
  bool Asked() {
    std::lock_guard lock(FLock);
    return FAsked;
  }
  void Answer() {
    std::lock_guard lock(FLock);
    FAnswered = true;
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FAsked = false, FAnswered = false;
};

TEST_F(AddsFetch, AFetchWaitingForTheCredentialsQuestionDoesNotHoldTheEnd) {
  fixtures::Route challenge;
  challenge.FaultMode = fixtures::Fault::Challenge;
  challenge.User = "ads";
  challenge.Password = "secret";
  FServer.Set(kZonePath, challenge);
  auto question = std::make_shared<PendingQuestion>();
  SetCredentialsPrompt(question);

  auto downloader = std::make_unique<TAddsDownloader>();
  downloader->DownloadAndCacheAds(ZoneUrl(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return question->Asked(); }, kWaitMs));
  // The question would be asked on this very thread: waiting here for the
  // fetch would never end.
  downloader.reset();
  // Still open after the reset, so the destructor came back while the fetch was blocked in the
  // prompt.
  EXPECT_TRUE(question->Asked()) << "the end waited for the question";

  question->Answer();
  EXPECT_TRUE(QTest::qWaitFor([] { return TAddDownloadThread::RunningThreads() == 0; }, kWaitMs));
  // Taken out only after the last fetch has ended, when nobody can be asking any more.
  SetCredentialsPrompt(nullptr);
  EXPECT_EQ(FServer.CountFor(kZonePath), 1u) << "an abandoned fetch asks nothing more";
}

}  // namespace
