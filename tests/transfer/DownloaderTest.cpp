/*
 * Runs TDownloader against a local HTTP server and checks what a caller sees: the file at the
 * target, the error text, the progress reports, the requests that arrived and the exception tags
 * sent to analytics. StartDownload returns once the download has ended, so the checks can follow
 * it directly. While it runs, reports from the request and from the downloader's own retry
 * countdown pass through Recorder into one list, which RequestReports and Countdown split again.
 * Server handlers run on other threads, so what they share with a test is atomic or locked.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <string>
#include <vector>

#include "TransferTestSupport.h"
#include "fixtures/TestServer.h"
#include "transfer/MI.DownloadThread.h"
#include "transfer/MI.Downloader.h"

using fixtures::Fault;
using fixtures::Route;
using fixtures::TestServer;
using transfer_test::PumpEvents;
using transfer_test::TrackerScope;

namespace {

// Steps of 7 modulo 26 visit all 26 letters before repeating, and i / 251 shifts the cycle by one
// letter every 251 bytes. With base 'a', byte 0 is 'a', byte 1 is 'h' and byte 4 is 'c' (28 % 26 =
// 2). A body put together from misplaced chunks is thus unlikely to match.
std::string Pattern(std::size_t size, char base = 'a') {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(base + (i * 7 + i / 251) % 26);
  return body;
}

// The marker keeps a file that cannot be opened apart from an empty one in a failed comparison.
QByteArray ReadAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gets the expected text from the same lookup the library offers, so tests need not spell out
// messages. The code is set back to 0 so that it does not linger as the last error.
std::string TextForCode(std::int32_t code) {
  SetLastWinInetErrorCode(code);
  std::string text;
  GetWinInetErrorText(text);
  SetLastWinInetErrorCode(0);
  return text;
}

// Sends announced bytes of Content-Length but only sent of them, then closes.
void ServeCut(httplib::Response& res, std::size_t announced, std::size_t sent, char fill) {
  // The provider runs after the handler has returned, so the lambda shares ownership of the body
  // instead of pointing at a local.
  auto body = std::make_shared<std::string>(announced, fill);
  res.set_content_provider(announced, "application/octet-stream",
                           [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                             // The first call, at offset 0, writes all the bytes to be sent. The
                             // next one starts at that count and returns false, which makes
                             // httplib drop the connection short of the announced length. The
                             // check also keeps the subtraction below from wrapping.
                             if (offset >= sent) return false;
                             sink.write(body->data() + offset, sent - offset);
                             return true;
                           });
}

struct Report {
  bool FromDownloader;
  std::int32_t Total;
  std::int32_t Readed;
  int SecondsLeft;  // downloader reports only
};

class DownloaderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(dir.isValid());
    // This is only a name: no file exists there until a test or a download makes one.
    target = dir.filePath("tw_package.exe").toStdString();
  }
  void TearDown() override {
    // Stalled handlers have to be let go before the pump, or a worker still waiting on one could
    // not finish during it.
    server.ReleaseStalls();
    // Released workers finish their clean-up inside this test.
    PumpEvents(std::chrono::milliseconds(20));
  }

  // Records every report; a request report must come from a THttpRequest.
  TOnProgressEvent Recorder(TDownloader& downloader, std::function<void(const Report&)> then = {}) {
    // The returned callback keeps a reference to the downloader, which must therefore outlive it.
    // The hook runs after the report is stored, so it may stop the download or change what the
    // server does next.
    return [this, &downloader, then](TObject* sender, std::int32_t total, std::int32_t readed) {
      Report report{sender == &downloader, total, readed, -1};
      if (report.FromDownloader) {
        // Taken at the moment of the report because the index moves on: a timeout of 2 gives 2, 1,
        // 0 for the indexes 0, 1, 2.
        report.SecondsLeft = downloader.GetRetryTimeout() - downloader.GetRetryIndex();
      } else {
        EXPECT_NE(dynamic_cast<THttpRequest*>(sender), nullptr);
      }
      reports.push_back(report);
      if (then) then(report);
    };
  }

  std::vector<Report> RequestReports() const {
    std::vector<Report> out;
    for (const auto& r : reports)
      if (!r.FromDownloader) out.push_back(r);
    return out;
  }
  std::vector<int> Countdown() const {
    std::vector<int> out;
    for (const auto& r : reports)
      if (r.FromDownloader) out.push_back(r.SecondsLeft);
    return out;
  }

  TrackerScope tracker;
  TestServer server;
  QTemporaryDir dir;
  std::string target;
  // Starts out non-empty, so a test that expects "" also proves that the download cleared the
  // text.
  std::string error = "stale";
  std::vector<Report> reports;
};

TEST_F(DownloaderTest, CompletesWithThePostedBodyAndAFinalReportRightAfterAThrottledOne) {
  const std::string body = Pattern(300000);
  server.Set("/pkg", Route{.Body = body});
  TDownloader downloader(server.Url("/pkg"), target);
  downloader.SetRetryTimeout(30)->SetProgressCallback(Recorder(downloader))->SetErrorStr(&error);
  downloader.StartDownload();

  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadAll(target).toStdString(), body);
  const auto log = server.RequestsFor("/pkg");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Method, "POST");
  EXPECT_EQ(log[0].Body, "");
  EXPECT_EQ(log[0].Header("Content-Type"), "application/x-www-form-urlencoded");

  // One report a second: the first chunk goes through, the next ones within
  // the same second are held back, the final one never is.
  const auto requestReports = RequestReports();
  ASSERT_GE(requestReports.size(), 2u);
  // 300000 / 16384 is 18, so the count has to stay below one report per 16 KB, which shows that
  // reports were held back.
  EXPECT_LT(requestReports.size(), body.size() / 16384);
  // A first report short of the full size means that it was sent while the body was still coming
  // in.
  EXPECT_LT(requestReports.front().Readed, static_cast<std::int32_t>(body.size()));
  EXPECT_EQ(requestReports.back().Total, static_cast<std::int32_t>(body.size()));
  EXPECT_EQ(requestReports.back().Readed, static_cast<std::int32_t>(body.size()));
  EXPECT_TRUE(Countdown().empty());
  EXPECT_TRUE(tracker->Exceptions().isEmpty());
}

TEST_F(DownloaderTest, WithoutContentLengthEveryReportHasTotalMinusOne) {
  const std::string body = Pattern(60000);
  server.Set("/pkg", Route{.Body = body, .FaultMode = Fault::NoContentLength});
  TDownloader downloader(server.Url("/pkg"), target);
  // An interval of 0 turns the throttle off, so the report for the last chunk is not held back and
  // can be checked below.
  downloader.SetProgressCallback(Recorder(downloader))->SetErrorStr(&error)->SetProgressInterval(0);
  downloader.StartDownload();

  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadAll(target).toStdString(), body);
  const auto requestReports = RequestReports();
  ASSERT_GE(requestReports.size(), 2u);
  for (const auto& r : requestReports) EXPECT_EQ(r.Total, -1);
  // The closing report repeats the unknown total as its count. The full 60000 bytes are therefore
  // found in the report before it.
  EXPECT_EQ(requestReports.back().Readed, -1);
  EXPECT_EQ(requestReports[requestReports.size() - 2].Readed, static_cast<std::int32_t>(body.size()));
}

TEST_F(DownloaderTest, RetryTimeoutBelowOneCountsAsOne) {
  TDownloader downloader("http://127.0.0.1/", target);
  const std::pair<int, int> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {30, 30}};
  for (const auto& [given, taken] : cases) {
    // The setter returns the downloader itself, which the chained calls in the other tests rely
    // on.
    EXPECT_EQ(downloader.SetRetryTimeout(given), &downloader);
    EXPECT_EQ(downloader.GetRetryTimeout(), taken) << given;
  }
}

TEST_F(DownloaderTest, UnreachableServerCountsDownThenEndsWithTheLastAttemptsMessage) {
  struct Case {
    int Timeout;
    std::vector<int> Expected;
  };
  // A timeout of 2 reports 2, 1, 0. A timeout of 0 is raised to 1 and so reports 1, 0.
  const Case cases[] = {{2, {2, 1, 0}}, {0, {1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Timeout);
    // The fixture's list and text are shared by both rounds, so they are reset before each.
    reports.clear();
    error = "stale";
    TDownloader downloader(TestServer::ClosedPortUrl("/pkg"), target);
    downloader.SetRetryTimeout(c.Timeout)
        ->SetProgressCallback(Recorder(downloader))
        ->SetErrorStr(&error)
        ->SetRetryTickInterval(30);
    downloader.StartDownload();

    EXPECT_EQ(Countdown(), c.Expected);
    // No byte ever arrived, so there is nothing from a request here, and the countdown's own
    // reports carry -1 for both numbers.
    for (const auto& r : reports) {
      EXPECT_TRUE(r.FromDownloader);
      EXPECT_EQ(r.Total, -1);
      EXPECT_EQ(r.Readed, -1);
    }
    EXPECT_EQ(error, TextForCode(12029));
    // The index ends one past the timeout: with 2, the reports at 0, 1 and 2 have gone out and the
    // index stands at 3.
    EXPECT_EQ(downloader.GetRetryIndex(), downloader.GetRetryTimeout() + 1);
  }
  // The window ran out: the worker was killed, so its tag is not reported.
  EXPECT_TRUE(tracker->Exceptions().isEmpty());
}

TEST_F(DownloaderTest, DataDuringTheWindowStartsAFreshOne) {
  std::atomic<bool> serveData{false};
  server.SetHandler("/pkg", [&](const httplib::Request&, httplib::Response& res) {
    // The exchange takes the flag and clears it in one step, so a single request gets data and
    // those after it get status 500 again.
    if (serveData.exchange(false)) {
      ServeCut(res, 100000, 20000, 'd');
    } else {
      res.status = 500;
      res.set_content("down", "text/plain");
    }
  });
  TDownloader downloader(server.Url("/pkg"), target);
  bool served = false;
  downloader.SetRetryTimeout(2)
      ->SetErrorStr(&error)
      ->SetRetryTickInterval(150)
      ->SetProgressInterval(0)
      ->SetRetryPauses({10, 40})
      ->SetProgressCallback(Recorder(downloader, [&](const Report& r) {
        // Arms the server when the countdown first reaches 1. The served flag keeps the second
        // window's 1 from arming it again, which would open window after window.
        if (r.FromDownloader && r.SecondsLeft == 1 && !served) serveData = served = true;
      }));
  downloader.StartDownload();

  std::vector<std::string> events;
  for (const auto& r : reports) {
    const std::string e = r.FromDownloader ? "D" + std::to_string(r.SecondsLeft) : "R";
    // Adjacent request reports fold into one "R", since their number depends on how the 20000
    // bytes were split into reads. Countdown reports are all kept.
    if (events.empty() || e != "R" || events.back() != "R") events.push_back(e);
  }
  // The first window stops at D1 when the data arrives. The failure after it starts again at D2,
  // and that window runs down to D0.
  EXPECT_EQ(events, (std::vector<std::string>{"D2", "D1", "R", "D2", "D1", "D0"}));
  // The text is the reason phrase of the last attempt's status 500, not its body and not the
  // message of the earlier cut.
  EXPECT_EQ(error, "Internal Server Error");
}

TEST_F(DownloaderTest, AServerThatCutsAtTheSamePointEveryTimeEndsAfterOneWindow) {
  // Every attempt delivers the same first 20000 of 100000 bytes. If repeated bytes counted as
  // progress, each attempt would open a new window and the download would not end.
  server.SetHandler("/pkg", [](const httplib::Request&, httplib::Response& res) { ServeCut(res, 100000, 20000, 'c'); });
  TDownloader downloader(server.Url("/pkg"), target);
  downloader.SetRetryTimeout(3)
      ->SetErrorStr(&error)
      ->SetRetryTickInterval(60)
      ->SetProgressInterval(0)
      ->SetRetryPauses({5, 20})
      ->SetProgressCallback(Recorder(downloader));
  // Hang guard only: a window that never closes would keep it going for ever.
  QObject hangGuard;
  // The guard object is the timer's context: it is destroyed before the downloader, and with it
  // the pending call, so the lambda cannot touch a dead downloader.
  QTimer::singleShot(20000, &hangGuard, [&] { downloader.StopDownload(); });
  downloader.StartDownload();

  EXPECT_EQ(Countdown(), (std::vector<int>{3, 2, 1, 0})) << "only the first attempt's bytes were progress";
  EXPECT_EQ(error, TextForCode(12030));
  // More than one request shows that the window was spent retrying and not just waiting after the
  // first cut.
  EXPECT_GT(server.CountFor("/pkg"), 1u);
}

TEST_F(DownloaderTest, AttemptsArePausedAndAStopEndsAPauseAtOnce) {
  // Guards the arrival times, which the handler appends on a server thread and the test reads.
  std::mutex lock;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  server.SetHandler("/pkg", [&](const httplib::Request&, httplib::Response& res) {
    {
      std::lock_guard guard(lock);
      arrivals.push_back(std::chrono::steady_clock::now());
    }
    res.status = 500;
    res.set_content("down", "text/plain");
  });
  const TRetryPauses pauses{40, 160};
  {
    TDownloader downloader(server.Url("/pkg"), target);
    downloader.SetRetryTimeout(6)->SetErrorStr(&error)->SetRetryTickInterval(100)->SetRetryPauses(pauses);
    downloader.StartDownload();
  }
  EXPECT_EQ(error, "Internal Server Error");
  // Hands over the arrivals and leaves the list empty, so the second part of the test counts its
  // requests from zero.
  const auto taken = [&] {
    std::lock_guard guard(lock);
    return std::exchange(arrivals, {});
  };
  const auto paced = taken();
  // Three arrivals give two gaps, so at least two pauses are compared. This must be an ASSERT
  // because an empty list would let the loop pass without checking anything.
  ASSERT_GE(paced.size(), 3u);
  // Each pause is a lower bound by construction: the next request cannot
  // come before its pause has run out.
  for (std::size_t i = 1; i < paced.size(); ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(paced[i] - paced[i - 1]);
    // The gap between arrivals i - 1 and i belongs to pause number i: the first gap is compared
    // with RetryPauseMs(pauses, 1).
    EXPECT_GE(gap.count(), RetryPauseMs(pauses, static_cast<int>(i))) << "before attempt " << i + 1;
  }

  // The window runs out while the worker sits in a pause far longer than
  // the whole test: the stop must end it, not its end.
  TDownloader downloader(server.Url("/pkg"), target);
  // With 20 ms ticks and a timeout of 1 the window is over within a fraction of a second, long
  // before the 60000 ms pause.
  downloader.SetRetryTimeout(1)->SetErrorStr(&error)->SetRetryTickInterval(20)->SetRetryPauses({60000, 60000});
  QElapsedTimer clock;
  clock.start();
  downloader.StartDownload();
  // The limit is half the pause, so a slow machine still passes while a pause that was waited out
  // cannot.
  EXPECT_LT(clock.elapsed(), 30000) << "hang guard: the pause was waited out";
  // The second request would have come after the pause, so exactly one shows that the stop did not
  // start another attempt.
  EXPECT_EQ(taken().size(), 1u);
}

// An analytics client that fails every report.
class FailingTracker : public transfer_test::RecordingTracker {
 public:
  // Records before it throws, so the tag can still be checked although the call failed.
  void SendException(const std::string& AMessage) override {
    RecordingTracker::SendException(AMessage);
    throw Exception("analytics down");
  }
};

TEST_F(DownloaderTest, AReportThatRaisesStillLetsTheDownloadEnd) {
  auto failing = std::make_unique<FailingTracker>();
  // The tracker is moved away on the next line, so this pointer is the way back to its records.
  // The name hides the fixture's list of reports in this test.
  FailingTracker* reports = failing.get();
  SetAnalyticsTracker(std::move(failing));
  // The folder does not exist, so creating the file fails in the worker, and reporting that
  // failure raises a second time.
  TDownloader downloader(server.Url("/pkg"), dir.filePath("no-such-dir/tw_package.exe").toStdString());
  downloader.SetRetryTimeout(30)->SetErrorStr(&error);
  error.clear();
  // Hang guard: without the end signal StartDownload would never return.
  QTimer::singleShot(20000, [] {
    ADD_FAILURE() << "StartDownload never returned";
    std::_Exit(1);
  });
  EXPECT_NO_THROW(downloader.StartDownload());
  // rfind with position 0 matches only at the start, so this is a prefix test that leaves the rest
  // of the message open.
  EXPECT_EQ(error.rfind("Cannot create file", 0), 0u) << error;
  EXPECT_EQ(reports->Exceptions(), QStringList{"EFCreateError"});
}

TEST_F(DownloaderTest, EachAttemptStartsANewFileInsteadOfWritingThroughWhatIsThere) {
  // Whatever sits at the name is replaced, a link included, never written through.
  const QString victim = dir.filePath("victim");
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("must stay");
  }
  // The target name is now a link to the victim. Opening it for writing in the usual way would
  // follow the link and overwrite the victim.
  ASSERT_TRUE(QFile::link(victim, QString::fromStdString(target)));

  std::atomic<int> attempt{0};
  server.SetHandler("/pkg", [&](const httplib::Request&, httplib::Response& res) {
    // The first attempt leaves 30000 bytes of 'X' behind and the second sends 5. Reusing the old
    // file without emptying it would leave 'X' after "fresh".
    if (++attempt == 1) {
      ServeCut(res, 50000, 30000, 'X');
    } else {
      res.set_content("fresh", "application/octet-stream");
    }
  });
  TDownloader downloader(server.Url("/pkg"), target);
  downloader.SetRetryTimeout(30)->SetErrorStr(&error)->SetProgressCallback(Recorder(downloader));
  downloader.StartDownload();

  EXPECT_EQ(attempt.load(), 2);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadAll(target), "fresh");
  EXPECT_FALSE(QFileInfo(QString::fromStdString(target)).isSymLink());
  EXPECT_EQ(ReadAll(victim.toStdString()), "must stay");
  EXPECT_TRUE(tracker->Exceptions().isEmpty());
}

TEST_F(DownloaderTest, StopDownloadDuringAHandOffLeavesNoFile) {
  // The server stalls after 40000 of 200000 bytes, so the download cannot complete before the stop
  // comes.
  server.Set("/pkg", Route{.Body = Pattern(200000), .FaultMode = Fault::Stall, .FaultAfter = 40000});
  TDownloader downloader(server.Url("/pkg"), target);
  downloader.SetErrorStr(&error)->SetProgressInterval(0)->SetProgressCallback(
      Recorder(downloader, [&](const Report& r) {
        // Runs while the worker waits in the hand-off of this very report.
        if (!r.FromDownloader && r.Readed > 0) downloader.StopDownload();
      }));
  // Emptied first, so the check below shows that a stop leaves no message.
  error.clear();
  downloader.StartDownload();

  EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
  EXPECT_EQ(error, "");
  // A stop is final: a second request would mean that it had been taken for a failure worth
  // retrying.
  EXPECT_EQ(server.CountFor("/pkg"), 1u);
  EXPECT_TRUE(tracker->Exceptions().isEmpty());
}

TEST_F(DownloaderTest, ATargetThatCannotBeCreatedEndsTheDownloadWithATextAndOneTag) {
  server.Set("/pkg", Route{.Body = "never fetched"});
  const std::string unreachable = dir.filePath("no-such-dir/tw_package.exe").toStdString();
  TDownloader downloader(server.Url("/pkg"), unreachable);
  downloader.SetRetryTimeout(30)->SetErrorStr(&error)->SetProgressCallback(Recorder(downloader));
  error.clear();
  downloader.StartDownload();

  EXPECT_EQ(error.rfind("Cannot create file", 0), 0u) << error;
  // The file is created before anything is sent, so a bad target costs no request.
  EXPECT_EQ(server.CountFor("/pkg"), 0u);
  // Not even a countdown report came, although 30 was allowed: this failure is not retried.
  EXPECT_TRUE(reports.empty());
  // Reported once, before StartDownload returned, by the worker nobody killed.
  EXPECT_EQ(tracker->Exceptions(), QStringList{"EFCreateError"});
}

}  // namespace
