// The ad fetches over a scripted ad server and the fake message loop: what
// joins the list and in which order, the request's form, the caps, and that an
// abandoned fetch neither holds the end nor reaches a downloader that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/uAddDownloadThread.h"
#include "content/uAddsDownloader.h"
#include "fixtures/FakeMessageLoop.h"
#include "fixtures/WaitFor.h"
#include "platform/Exception.h"
#include "transfer/IHttpTransport.h"
#include "transfer/uWinInetUtils.h"

namespace {

using namespace std::chrono_literals;

const std::string kZone = "http://ads.test/www/delivery/afr.php?zoneid=43";
const std::string kZonePath = "/www/delivery/afr.php";

// One scripted reply, for the zone or for a picture. The defaults allow short forms: {200, body}
// answers at once, {200, body, gate} is held, and {0, "", "", true} fails in Open, before its
// status is ever read.
struct TAnswer {
  TAnswer(int AStatus = 200, std::string ABody = {}, std::string AGate = {}, bool AUnreachable = false)
      : Status(AStatus), Body(std::move(ABody)), Gate(std::move(AGate)), Unreachable(AUnreachable) {}
  int Status;
  std::string Body;
  std::string Gate;  // a gate the answer waits for; a close of the run ends the wait as a failure
  bool Unreachable;
};

// An ad server in the transport: answers by path, on the fetch threads, and
// records every path asked for. Gated answers wait until the test opens the
// gate or the request closes the run.
class TScriptedAdServer final : public IHttpTransport {
 public:
  // Called on the fetch threads without the server's lock, possibly by several at once. It has to
  // be set before the first fetch starts, and state it changes needs its own protection, such as
  // the atomic counter in the ten-fetch test.
  std::function<TAnswer(const std::string& APath)> Answer;

  // Lets the answers waiting at AGate go ("*": every gate).

  std::unique_ptr<IHttpRun> NewRun() override { return std::make_unique<TRun>(*this); }
  std::string ErrorText(std::int32_t ACode) override { return "error " + std::to_string(ACode); }

  // A gate stays open once named, so an answer that reaches it later passes at once. The "*" is
  // stored like any other name; it is TRun::Send that gives it its meaning.
  void Open(const std::string& AGate) {
    std::lock_guard lock(FLock);
    FOpen.insert(AGate);
    FChanged.notify_all();
  }
  // Returns a copy made under the lock, so the caller can walk it while fetch threads go on
  // appending.
  std::vector<std::string> Asked() {
    std::lock_guard lock(FLock);
    return FAsked;
  }
  int CountFor(const std::string& APrefix) {
    int count = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "/www/delivery/afr.php?zoneid=43&cb=1" counts for kZonePath. Asked() takes the lock
    // itself, so it must not be held here.
    for (const std::string& path : Asked()) count += path.rfind(APrefix, 0) == 0 ? 1 : 0;
    return count;
  }
  // Counts the runs held at a gate at this moment, which lets a test know that its fetches have
  // got that far before it goes on.
  int Waiting() {
    std::lock_guard lock(FLock);
    return FWaiting;
  }
  // Counts only runs whose wait at a gate was broken by Close; closing a run that is not waiting
  // leaves it unchanged.
  int Closed() {
    std::lock_guard lock(FLock);
    return FClosedWhileWaiting;
  }

 private:
  // One request. A fetch thread drives it and may be blocked in Send, so the Close that ends this
  // wait comes from another thread; FClosed is therefore read and written under the server's lock.
  class TRun final : public IHttpRun {
   public:
    explicit TRun(TScriptedAdServer& AServer) : FServer(AServer) {}
    void Open(const TTransportTarget& ATarget, const TTransportTimeouts&) override {
      {
        std::lock_guard lock(FServer.FLock);
        // Recorded before the answer is chosen, so requests that end as unreachable are listed
        // too.
        FServer.FAsked.push_back(ATarget.Path);
      }
      // The lock is already released, so fetches can be answered side by side and a slow callback
      // does not hold up Open or Close.
      FAnswer = FServer.Answer(ATarget.Path);
      if (FAnswer.Unreachable) RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
    }
    void Send(const std::string&) override {
      // Ungated answers never touch the lock or the waiting count.
      if (FAnswer.Gate.empty()) return;
      std::unique_lock lock(FServer.FLock);
      ++FServer.FWaiting;
      // The wait gives up the lock while it sleeps, which is what lets Open, Waiting and Close in.
      // After 60 seconds it goes on as if the gate were open, so a broken test ends instead of
      // hanging.
      FServer.FChanged.wait_for(
          lock, 60s, [&] { return FClosed || FServer.FOpen.count(FAnswer.Gate) > 0 || FServer.FOpen.count("*") > 0; });
      --FServer.FWaiting;
      // Checked before anything else after the wait, so a close wins even if the gate was opened
      // at the same time.
      if (FClosed) {
        ++FServer.FClosedWhileWaiting;
        RaiseWinInetError(WinInetError::OperationCancelled, "closed");
      }
    }
    int StatusCode() override { return FAnswer.Status; }
    std::string StatusText() override { return FAnswer.Status == 200 ? "OK" : "Error"; }
    std::int64_t ContentLength() override { return static_cast<std::int64_t>(FAnswer.Body.size()); }
    bool AskCredentials(int) override { return false; }
    std::size_t Read(char* ABuffer, std::size_t ASize) override {
      // Gives what fits or what is left, and 0 at the end: a 7-byte body read with a 4-byte buffer
      // yields 4, 3, 0. FRead never passes the body's size, so the subtraction cannot wrap.
      const std::size_t n = std::min(ASize, FAnswer.Body.size() - FRead);
      FAnswer.Body.copy(ABuffer, n, FRead);
      FRead += n;
      return n;
    }
    void Close() override {
      std::lock_guard lock(FServer.FLock);
      // The flag stays set, so a gated Send that begins after the close fails without waiting.
      FClosed = true;
      // All runs share one condition variable, so every waiter is woken and each looks at its own
      // FClosed.
      FServer.FChanged.notify_all();
    }

   private:
    TScriptedAdServer& FServer;
    TAnswer FAnswer;
    std::size_t FRead = 0;
    bool FClosed = false;  // under the server's lock
  };

  std::mutex FLock;
  std::condition_variable FChanged;
  std::set<std::string> FOpen;
  std::vector<std::string> FAsked;
  int FWaiting = 0;
  int FClosedWhileWaiting = 0;
};

// An ad fragment as the zone script writes it: link, banner, hidden view counter.
std::string AdHtml(const std::string& APicture, const std::string& ABeaconQuery = "bannerid=7&amp;zoneid=43") {
  return "<a href='http://ads.test/click?ad=7&amp;dest=home' target='_blank'><img src='http://ads.test" + APicture +
         "' width='500' height='175' alt='' title='' border='0' /></a><div id='beacon_7' style='position: "
         "absolute; visibility: hidden;'><img src='http://ads.test/www/delivery/lg.php?" +
         ABeaconQuery + "' width='0' height='0' alt='' /></div>";
}

class AdsFetch : public testing::Test {
 protected:
  // Loop and Server are declared before the two pointers, so they are already built when these
  // initializers install them. The setters hand back what was installed before, for the destructor
  // to restore.
  AdsFetch() : FPreviousLoop(SetMessageLoop(&Loop)), FPreviousTransport(SetHttpTransport(&Server)) {}
  ~AdsFetch() override {
    // After a failed ASSERT answers may still be held; opening every gate lets those fetches
    // finish, so the wait below need not last until their own time limit.
    Server.Open("*");
    // The fetches hold the transport: it goes only once none is left.
    EXPECT_TRUE(fixtures::WaitFor([] { return TAddDownloadThread::RunningThreads() == 0; }, 60s));
    SetHttpTransport(FPreviousTransport);
    SetMessageLoop(FPreviousLoop);
  }

  // Serves AZone at the zone and each of APictures at its path.
  void Serve(TAnswer AZone, std::map<std::string, TAnswer> APictures = {}) {
    // The lambda owns its copies of the answers, since it is called on fetch threads after Serve
    // has returned. It only reads them and returns a fresh copy each time, so concurrent fetches
    // do not disturb each other.
    Server.Answer = [zone = std::move(AZone), pictures = std::move(APictures)](const std::string& path) {
      // The zone's path comes with a query that changes with the stamp, so it is matched by
      // prefix, while pictures must match exactly and an unknown path gets 404.
      if (path.rfind(kZonePath, 0) == 0) return zone;
      const auto it = pictures.find(path);
      return it != pictures.end() ? it->second : TAnswer{404, ""};
    };
  }
  void FetchAll(TAddsDownloader& ADownloader, int ACount) {
    ADownloader.DownloadAndCacheAds(kZone, ACount);
    // Ended fetches are taken off the count by messages handled on this thread, so the wait has to
    // run the loop; merely sleeping would not bring the count down.
    WaitHandlingMessages([&] { return ADownloader.RunningFetches() == 0; });
  }

  fixtures::TFakeMessageLoop Loop;
  TScriptedAdServer Server;

 private:
  IMessageLoop* FPreviousLoop;
  IHttpTransport* FPreviousTransport;
};

TEST_F(AdsFetch, ThreeOfTenSucceedAndJoinInTheOrderTheyFinished) {
  // The zone's answers 2, 5 and 9 name pictures a, b, c; the others fail in
  // all the ways that give no ad.
  std::atomic<int> zoneRequests{0};
  Server.Answer = [&](const std::string& path) -> TAnswer {
    if (path.rfind(kZonePath, 0) != 0) {
      // Each of the three pictures is held at a gate named after its own letter, so the test can
      // release them one by one.
      for (const std::string name : {"a", "b", "c"})
        if (path == "/pic/" + name + ".png") return {200, "picture " + name, name};
      return path == "/pic/empty.png" ? TAnswer{200, ""} : TAnswer{404, ""};
    }
    // Numbers the zone requests as they arrive. The fetches run in parallel, so which of them gets
    // which number is open, and the checks rely only on the totals and on the gates.
    switch (++zoneRequests) {
      case 2:
        return {200, AdHtml("/pic/a.png")};
      case 5:
        return {200, AdHtml("/pic/b.png")};
      case 9:
        return {200, AdHtml("/pic/c.png")};
      case 3:
        return {200, ""};
      case 4:
        return {200, "<a href='http://x.test/'>no picture</a>"};
      case 6:
        return {200, AdHtml("/pic/missing.png")};
      case 7:
        // The 404 and the 500 carry a usable fragment on purpose: only the status stands between
        // them and an ad.
        return {404, AdHtml("/pic/a.png")};
      case 8:
        return {200, AdHtml("/pic/empty.png")};
      case 10:
        // Fails in Open, so this fetch never sees an answer at all.
        return {0, "", "", true};
      default:
        return {500, AdHtml("/pic/a.png")};
    }
  };

  TAddsDownloader downloader;
  int arrivals = 0, ended = 0;
  downloader.SetOnAddArrived([&] { ++arrivals; });
  downloader.SetOnFetchEnded([&] { ++ended; });
  downloader.DownloadAndCacheAds(kZone, 10);
  EXPECT_EQ(downloader.RunningFetches(), 10);
  // Everything but the three pictures ends; nothing joins before the loop runs it.
  ASSERT_TRUE(fixtures::WaitFor([&] { return Server.Waiting() == 3; }, 60s));
  // Ten fetches less the three held at their gates leaves seven whose ends can be handled now.
  WaitHandlingMessages([&] { return ended == 7; });
  EXPECT_TRUE(downloader.Adds().empty());

  // Each picture must have joined before the next gate opens, so the list's order can only come
  // from the order of finishing: b, c, a, although the zone named them as a, b, c.
  for (const auto& [name, count] : {std::pair{"b", 1u}, std::pair{"c", 2u}, std::pair{"a", 3u}}) {
    Server.Open(name);
    WaitHandlingMessages([&] { return downloader.Adds().size() == count; });
  }
  WaitHandlingMessages([&] { return downloader.RunningFetches() == 0; });

  ASSERT_EQ(downloader.Adds().size(), 3u);
  EXPECT_EQ(arrivals, 3);
  // The end callback runs for successes too: the seven failures and then the three ads.
  EXPECT_EQ(ended, 10);
  EXPECT_EQ(downloader.Adds()[0]->PictureData(), "picture b");
  EXPECT_EQ(downloader.Adds()[1]->PictureData(), "picture c");
  EXPECT_EQ(downloader.Adds()[2]->PictureData(), "picture a");
  EXPECT_EQ(Server.CountFor(kZonePath), 10);
  EXPECT_EQ(Server.CountFor("/www/delivery/lg.php"), 0) << "the view counter is the rotation's to call";
}

TEST_F(AdsFetch, AdAddressesAreTakenFromTheFragmentAndTheZoneIsAskedWithOneStamp) {
  const std::string banner("\x89PNG\r\n\x1a\n\0banner", 15);
  Serve({200, AdHtml("/pic/banner.png", "bannerid=7&amp;campaignid=3&amp;zoneid=43&amp;cb=ab12")},
        {{"/pic/banner.png", {200, banner}}});

  TAddsDownloader downloader;
  const std::int64_t before = AdRequestStamp();
  FetchAll(downloader, 1);
  const std::int64_t after = AdRequestStamp();

  ASSERT_EQ(downloader.Adds().size(), 1u);
  const TAdd& ad = *downloader.Adds()[0];
  EXPECT_EQ(ad.Url(), "http://ads.test/click?ad=7&amp;dest=home");
  EXPECT_EQ(ad.ViewDummyImgUrl(), "http://ads.test/www/delivery/lg.php?bannerid=7&campaignid=3&zoneid=43&cb=ab12");
  EXPECT_EQ(ad.PictureData(), banner);

  // Kept in a variable of its own because match refers to the characters of asked[0] and does not
  // copy them.
  const std::vector<std::string> asked = Server.Asked();
  // One fetch makes exactly two requests, the zone and then the picture. A third would mean that
  // the view counter was called as well.
  ASSERT_EQ(asked.size(), 2u);
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(asked[0], match, std::regex(R"(^/www/delivery/afr\.php\?zoneid=43&cb=(-?\d+)&n=(-?\d+)$)")))
      << asked[0];
  EXPECT_EQ(match[1], match[2]);
  EXPECT_GE(std::stoll(match[1]), before);
  EXPECT_LE(std::stoll(match[1]), after);
  EXPECT_EQ(asked[1], "/pic/banner.png");
}

TEST_F(AdsFetch, FailedEmptyOrOversizedFetchesGiveNoAd) {
  // Exactly one cap long, so adding it to any fragment goes past the cap, and cutting that sum
  // with substr lands precisely on it. Together with the picture rows at the cap and one byte
  // above, this fixes the limit as inclusive.
  const std::string padding(kAdFragmentCap, ' ');
  const struct {
    const char* what;
    TAnswer zone;
    TAnswer picture;
    bool ad;
  } cases[] = {
      {"empty response", {200, ""}, {200, "pic"}, false},
      {"zone error status", {500, AdHtml("/pic/p.png")}, {200, "pic"}, false},
      {"zone unreachable", {0, "", "", true}, {200, "pic"}, false},
      {"no banner picture", {200, "<a href='https://partner.test/'>text ad</a>"}, {200, "pic"}, false},
      {"picture missing", {200, AdHtml("/pic/p.png")}, {404, "pic"}, false},
      {"picture without bytes", {200, AdHtml("/pic/p.png")}, {200, ""}, false},
      {"picture unreachable", {200, AdHtml("/pic/p.png")}, {0, "", "", true}, false},
      {"fragment past its cap", {200, AdHtml("/pic/p.png") + padding}, {200, "pic"}, false},
      {"picture past its cap", {200, AdHtml("/pic/p.png")}, {200, std::string(kAdPictureCap + 1, 'p')}, false},
      {"picture of exactly its cap", {200, AdHtml("/pic/p.png")}, {200, std::string(kAdPictureCap, 'p')}, true},
      {"fragment of exactly its cap",
       {200, (AdHtml("/pic/p.png") + padding).substr(0, kAdFragmentCap)},
       {200, "pic"},
       true},
      {"link missing", {200, "<img src='http://ads.test/pic/p.png' />"}, {200, "pic"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(c.zone, {{"/pic/p.png", c.picture}});
    TAddsDownloader downloader;
    FetchAll(downloader, 2);
    // Both fetches get the same picture and both join, so equal ads are not merged into one.
    ASSERT_EQ(downloader.Adds().size(), c.ad ? 2u : 0u);
    if (c.ad) {
      EXPECT_EQ(downloader.Adds()[0]->PictureData(), c.picture.Body);
    }
  }
}

TEST_F(AdsFetch, AtTheEndRunningFetchesAreAbandonedNotAwaited) {
  // The third value is the gate: the zone's answer is held in Send, and "zone" is not opened
  // before the checks are done.
  Serve({200, AdHtml("/pic/late.png"), "zone"}, {{"/pic/late.png", {200, "late"}}});
  auto downloader = std::make_unique<TAddsDownloader>();
  downloader->DownloadAndCacheAds(kZone, 4);
  // All four must be waiting in Send, or the count of closed waits below could fall short of four.
  ASSERT_TRUE(fixtures::WaitFor([&] { return Server.Waiting() == 4; }, 60s));
  downloader.reset();
  // The transfers were closed: the fetches end while the zone still holds them.
  EXPECT_TRUE(fixtures::WaitFor([] { return TAddDownloadThread::RunningThreads() == 0; }, 60s));
  // Four broken waits show that the fetches ended through Close, not because a gate opened or the
  // wait ran out.
  EXPECT_EQ(Server.Closed(), 4);
  EXPECT_EQ(Server.CountFor("/pic/"), 0) << "an abandoned fetch asks nothing more";
  EXPECT_EQ(Loop.PostCount(), 0) << "an abandoned fetch hands nothing over";
}

TEST_F(AdsFetch, AHandOverQueuedBeforeTheEndDoesNotReachTheGoneDownloader) {
  Serve({200, AdHtml("/pic/p.png")}, {{"/pic/p.png", {200, "pic"}}});
  auto downloader = std::make_unique<TAddsDownloader>();
  int arrivals = 0;
  downloader->SetOnAddArrived([&] { ++arrivals; });
  downloader->DownloadAndCacheAds(kZone, 3);
  // The fake loop runs nothing until the test asks: the hand-overs wait in its queue.
  ASSERT_TRUE(fixtures::WaitFor([] { return TAddDownloadThread::RunningThreads() == 0; }, 60s));
  // One message per finished fetch is queued, and none has been handled yet.
  ASSERT_EQ(Loop.PostCount(), 3);
  downloader.reset();
  // Runs the queued messages after their receiver is destroyed. The counter lives in the test, so
  // a hand-over that still got through to the callback would show in it.
  Loop.ProcessMessages();
  EXPECT_EQ(arrivals, 0);
}

TEST_F(AdsFetch, CountOfZeroOrLessStartsNothing) {
  Serve({200, ""});
  TAddsDownloader downloader;
  downloader.DownloadAndCacheAds(kZone, 0);
  downloader.DownloadAndCacheAds(kZone, -3);
  EXPECT_EQ(downloader.RunningFetches(), 0);
  EXPECT_TRUE(Server.Asked().empty());
  // An ordinary fetch follows so that a thread wrongly started by the earlier calls has time to
  // ask: the total would then be more than one.
  FetchAll(downloader, 1);
  EXPECT_EQ(Server.CountFor(kZonePath), 1);
}

// Needs neither server nor loop, as the ads are put straight into the list.
TEST(AddsList, GetNextAddWalksToTheEndUntilReset) {
  TAddsDownloader downloader;
  TAdd* got = nullptr;
  EXPECT_FALSE(downloader.GetNextAdd(got));
  EXPECT_EQ(got, nullptr);

  for (const char* url : {"first", "second"}) {
    downloader.Adds().push_back(std::make_unique<TAdd>());
    downloader.Adds().back()->SetUrl(url);
  }
  std::vector<std::string> seen;
  while (downloader.GetNextAdd(got)) seen.push_back(got->Url());
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  // The position counts the ads handed out, so after two it equals the list's size and the next
  // call has nothing left to give.
  EXPECT_EQ(downloader.CurrentAddId(), 2);
  EXPECT_FALSE(downloader.GetNextAdd(got));
  EXPECT_EQ(got->Url(), "second") << "a failed call leaves the ad alone";

  downloader.Reset();
  EXPECT_EQ(downloader.CurrentAddId(), 0);
  ASSERT_TRUE(downloader.GetNextAdd(got));
  EXPECT_EQ(got->Url(), "first");

  // An ad that arrives later joins the cycle at the end.
  downloader.Adds().push_back(std::make_unique<TAdd>());
  downloader.Adds().back()->SetUrl("third");
  ASSERT_TRUE(downloader.GetNextAdd(got));
  // Since the reset only "first" has been given, so these two calls pass "second" and stop at
  // "third".
  ASSERT_TRUE(downloader.GetNextAdd(got));
  EXPECT_EQ(got->Url(), "third");

  // Emptying the list directly leaves the position where it was, beyond the end, and the next call
  // must still fail cleanly. The ad that got pointed to is destroyed here, so only the return
  // value is looked at.
  downloader.Adds().clear();
  EXPECT_FALSE(downloader.GetNextAdd(got));
}

// Hands back the bytes' size as the picture's width; raises for "bad".
class TSizeDecoder final : public IPictureDecoder {
 public:
  TPictureRef DecodePng(const std::string& ABytes) override {
    if (ABytes == "bad") throw EInvalidGraphic("not a PNG picture");
    struct TSized final : TPicture {
      int W;
      explicit TSized(int AW) : W(AW) {}
      int Width() const override { return W; }
      int Height() const override { return 1; }
    };
    return std::make_shared<TSized>(static_cast<int>(ABytes.size()));
  }
};

TEST(AddsList, AnAdsPictureIsDecodedByTheInstalledDecoder) {
  TSizeDecoder decoder;
  // The decoder is a local object, so the previous one is kept and put back before this test
  // returns.
  IPictureDecoder* previous = SetPictureDecoder(&decoder);
  TAdd ad;
  ad.SetPictureData("12345");
  EXPECT_EQ(ad.Picture()->Width(), 5);
  // The first picture has already been decoded, so the throw also shows that new data is decoded
  // afresh and the old picture is not handed out again.
  ad.SetPictureData("bad");
  EXPECT_THROW(ad.Picture(), EInvalidGraphic);
  SetPictureDecoder(previous);
}

TEST(AddsText, StampCountsLocalWallClockSeconds) {
  // The stamp is (UTC milliseconds + offset * 1000) / 1000 in whole numbers. For the second row
  // 1704182645999 - 18000000 = 1704164645999, which gives 1704164645. Division cuts toward zero,
  // so -2500 gives -2 and not -3.
  const struct {
    std::int64_t utcMilliseconds;
    std::int32_t offsetSeconds;
    std::int64_t expected;
  } cases[] = {
      // 2024-01-02 02:04:05 UTC, one hour east: 03:04:05 on the local clock
      {1704161045000, 3600, 1704164645},
      // 2024-01-02 08:04:05.999 UTC, five hours west: the milliseconds are dropped
      {1704182645999, -5 * 3600, 1704164645},
      // after 1970 in UTC, before it on the local clock
      {1800000, -3600, -1800},
      // before 1970: truncated toward zero, not down
      {-500, 0, 0},
      {-2000, 0, -2},
      {-2500, 0, -2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdRequestStamp({c.utcMilliseconds, c.offsetSeconds}), c.expected) << c.utcMilliseconds;
}

TEST(AddsText, LocalTimeIsNowWithTheZonesOffset) {
  const auto msNow = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Readings on either side enclose the one under test, so the check needs no tolerance for a slow
  // machine.
  const std::int64_t before = msNow();
  const TLocalTime now = CurrentLocalTime();
  const std::int64_t after = msNow();
  EXPECT_GE(now.UtcMilliseconds, before);
  EXPECT_LE(now.UtcMilliseconds, after);
  // Zones on Earth lie within UTC-12 and UTC+14.
  EXPECT_GE(now.OffsetSeconds, -12 * 3600);
  EXPECT_LE(now.OffsetSeconds, 14 * 3600);
  // Worked out from the value just read, so the check holds in whatever time zone the test runs.
  EXPECT_EQ(AdRequestStamp(now), (now.UtcMilliseconds + now.OffsetSeconds * 1000LL) / 1000);
}

}  // namespace
