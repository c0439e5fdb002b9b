// The download worker and downloader over a scripted transport and the fake
// message loop. Time passes only where a script says so: an attempt lets a
// second of the loop's clock pass (running the retry window's ticks) from
// inside its hand-off to the UI thread, so the order of events is exact.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/FakeMessageLoop.h"
#include "fixtures/RecordingTracker.h"
#include "fixtures/TestFolder.h"
#include "transfer/MI.DownloadThread.h"
#include "transfer/MI.Downloader.h"
#include "transfer/ScriptedTransport.h"

namespace {

using fixtures::TFakeMessageLoop;

class DownloadWorker : public testing::Test {
 protected:
  void SetUp() override {
    FPreviousLoop = SetMessageLoop(&loop);
    FPreviousTransport = SetHttpTransport(&transport);
    auto recording = std::make_unique<fixtures::TRecordingTracker>();
    tracker = recording.get();
    SetAnalyticsTracker(std::move(recording));
    loop.SetIdleTimeFlows(false);
    downloader.SetRetryTimeout(2)
        ->SetErrorStr(&error)
        ->SetRetryPauses({0, 0})
        ->SetTickSource([this] { return tick.load(); })
        ->SetProgressCallback([this](TObject* sender, std::int32_t total, std::int32_t readed) {
          if (sender == &downloader) {
            events.push_back("D" + std::to_string(downloader.GetRetryTimeout() - downloader.GetRetryIndex()));
          } else {
            EXPECT_NE(dynamic_cast<THttpRequest*>(sender), nullptr);
            events.push_back("R" + std::to_string(total) + "/" + std::to_string(readed));
          }
          if (onReport) onReport();
        });
  }
  void TearDown() override {
    SetAnalyticsTracker(nullptr);
    SetHttpTransport(FPreviousTransport);
    SetMessageLoop(FPreviousLoop);
  }

  // Worker thread, inside a run: a second of the loop's clock passes on the UI thread.
  void LetASecondPass() {
    Synchronize([this] { loop.Advance(1000); });
  }

  // Attempts by letter, one a second: F fails to connect; D receives ten bytes
  // more than any attempt before it, S the same ten bytes as the first D, and
  // both then lose the connection. Attempts past the plan fail to connect.
  void Plan(std::string APlan) {
    transport.Script = [this, plan = std::move(APlan)](TFakeHttpRun& run) {
      const std::size_t n = attempts++;
      const char kind = n < plan.size() ? plan[n] : 'F';
      if (kind == 'D') ++delivered;
      const std::size_t bytes = 10 * (kind == 'S' ? 1 : delivered.load());
      if (kind != 'F') run.Chunks = {std::string(bytes, 'x')};
      run.OnStep = [this, &run, kind](const std::string& step) {
        if (step == "Send") {
          LetASecondPass();
          if (kind == 'F') RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
        }
        if (step == "Read" && run.Calls.size() > 3) RaiseWinInetError(WinInetError::ConnectionReset, "reset");
      };
    };
  }

  TFakeMessageLoop loop{std::chrono::seconds(30)};
  TScriptedTransport transport;
  fixtures::TRecordingTracker* tracker = nullptr;
  fixtures::TTestFolder folder{"download"};
  const std::string target = folder.File("tw_package.exe");
  TDownloader downloader{"http://host/pkg", target};
  std::string error = "stale";
  std::vector<std::string> events;
  std::function<void()> onReport;
  std::atomic<std::uint32_t> tick{1};
  std::atomic<std::size_t> attempts{0};
  std::atomic<std::size_t> delivered{0};

 private:
  IMessageLoop* FPreviousLoop = nullptr;
  IHttpTransport* FPreviousTransport = nullptr;
};

// The window opens at the first failure, counts down once a second and kills
// the worker past its end; only more bytes than ever before restart it.
TEST_F(DownloadWorker, TheRetryWindowRunsOutUnlessRealProgressRestartsIt) {
  const struct {
    const char* Plan;
    std::vector<std::string> Events;
    const char* Error;
    std::size_t Attempts;
  } cases[] = {
      {"", {"D2", "D1", "D0"}, "cannot connect", 4},
      {"FFD", {"D2", "D1", "R-1/10", "D2", "D1", "D0"}, "cannot connect", 6},
      // The same bytes again are reported, but are no progress.
      {"FDFS", {"D2", "R-1/10", "D2", "D1", "R-1/10", "D0"}, "reset", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Plan);
    events.clear();
    attempts = delivered = 0;
    Plan(c.Plan);
    downloader.StartDownload();
    EXPECT_EQ(events, c.Events);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(downloader.GetRetryIndex(), 3);
    // The attempt the window cut off records nothing.
    EXPECT_EQ(attempts.load(), c.Attempts);
  }
  EXPECT_TRUE(tracker->Exceptions().empty()) << "a killed worker reports no tag";
}

TEST_F(DownloadWorker, ReportsAreThrottledButTheFinalOneAlwaysComes) {
  transport.Script = [this](TFakeHttpRun& run) {
    run.Length = 30;
    run.Chunks = {std::string(10, 'a'), std::string(10, 'b'), std::string(10, 'c')};
    run.OnStep = [this](const std::string& step) {
      if (step == "Read") tick += 300;
    };
  };
  downloader.SetProgressInterval(1000);
  downloader.StartDownload();
  EXPECT_EQ(events, (std::vector<std::string>{"R30/10", "R30/30"}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(folder.Read("tw_package.exe"), std::string(10, 'a') + std::string(10, 'b') + std::string(10, 'c'));
  EXPECT_TRUE(tracker->Exceptions().empty());
}

TEST(ProgressThrottle, ForwardsOncePerIntervalAcrossTheTickWrap) {
  struct Case {
    std::uint32_t Last, Now;
    bool Forward;
  };
  const Case cases[] = {
      {0, 5, true},                       // nothing forwarded yet
      {5000, 5999, false},                // within the second
      {5000, 6000, true},                 //
      {0xFFFFFF00u, 0x000002E7u, false},  // 999 ms, across the wrap
      {0xFFFFFF00u, 0x000002E8u, true},   // 1000 ms, across the wrap
      {0xFFFFF000u, 0x00000010u, true},   // 4112 ms: a sum that wrapped would hold this back
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDownloadThread::ShouldForward(c.Last, c.Now, 1000), c.Forward) << c.Last << " -> " << c.Now;
}

// The user's cancel and the window's close end the download at once, take
// the file along and record no failure of their own.
TEST_F(DownloadWorker, ACancelOrAStopDuringAnAttemptEndsItAndDeletesTheFile) {
  const struct {
    const char* Name;
    std::function<void(TDownloader&)> Stop;
  } cases[] = {
      {"Cancel", [](TDownloader& d) { d.Cancel(); }},
      {"StopDownload", [](TDownloader& d) { d.StopDownload(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    error.clear();
    events.clear();
    transport.Script = [this, &c](TFakeHttpRun& run) {
      ++attempts;
      run.Chunks = {"part", "rest"};
      run.OnStep = [this, &run, &c](const std::string& step) {
        if (step != "Read" || run.Calls.size() < 4) return;
        // A blocked read fails once its handle is closed from outside.
        Synchronize([&] { c.Stop(downloader); });
        if (run.Closes > 0) RaiseWinInetError(WinInetError::OperationCancelled, "closed");
      };
    };
    attempts = 0;
    downloader.StartDownload();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(error, "");
    EXPECT_EQ(attempts.load(), 1u);
    EXPECT_EQ(events, std::vector<std::string>{"R-1/4"});
  }
  EXPECT_TRUE(tracker->Exceptions().empty());
}

TEST_F(DownloadWorker, TheWindowsEndLeavesTheCutOffFileAndTheLastFailure) {
  transport.Script = [this](TFakeHttpRun& run) {
    run.Chunks = {"part"};
    run.OnStep = [this, &run](const std::string& step) {
      if (step == "Send") LetASecondPass();
      if (step == "Read" && run.Calls.size() > 3) RaiseWinInetError(WinInetError::ConnectionReset, "reset");
    };
  };
  downloader.StartDownload();
  EXPECT_EQ(error, "reset");
  EXPECT_EQ(folder.Read("tw_package.exe"), "part");
}

// The window ends during an attempt whose transport then reads the closed
// connection as the end of the body: the cut-off attempt is no download, the
// last failure stays the outcome, and a failure with no text still leaves one.
TEST_F(DownloadWorker, AnAttemptTheWindowsEndCutOffNeverPassesForAFinishedDownload) {
  const struct {
    const char* FirstFailure;
    const char* Error;
  } cases[] = {
      {"The operation timed out", "The operation timed out"},
      {" \r\n", "The download failed (EWinInetException_12002)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    error.clear();
    attempts = 0;
    transport.Script = [this, &c](TFakeHttpRun& run) {
      const std::size_t n = attempts++;
      run.Chunks = {"part"};
      run.OnStep = [this, n, &c](const std::string& step) {
        if (step != "Send") return;
        if (n == 0) {
          LetASecondPass();
          // Raised as a transport that made no text of its own would.
          throw EWinInetException(c.FirstFailure, WinInetError::Timeout);
        }
        // Past the window's end: the tick kills the worker and closes the run.
        Synchronize([this] { loop.Advance(3000); });
      };
    };
    downloader.StartDownload();
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(attempts.load(), 2u);
    EXPECT_EQ(downloader.GetRetryIndex(), 3);
  }
}

// Between attempts another program (a scanner, an indexer) holds the last
// attempt's file open. On Windows the file can then be neither deleted nor
// made again; the retry that meets it is a failed attempt, and the download
// goes on once the file is let go.
TEST_F(DownloadWorker, ARetryOutlivesTheLastAttemptsFileHeldOpenElsewhere) {
  std::FILE* held = nullptr;
  transport.Script = [this, &held](TFakeHttpRun& run) {
    const std::size_t n = attempts++;
    run.Chunks = {n == 0 ? "part" : "done"};
    run.OnStep = [this, &run, &held, n](const std::string& step) {
      if (n > 0 || step != "Read" || run.Calls.size() <= 3) return;
      held = std::fopen(target.c_str(), "rb");
      ASSERT_NE(held, nullptr);
      RaiseWinInetError(WinInetError::ConnectionReset, "reset");
    };
  };
  TDownloadThread worker("http://host/pkg", target);
  std::vector<std::string> failures;
  // Let go once the retry has met the file still held, where it is held at all.
  worker.SetErrorStr(&error)->SetRetryPauses({0, 0})->SetOnErrorCallback([&](TObject*) {
    failures.push_back(error);
    if (held && failures.size() > 1) {
      std::fclose(held);
      held = nullptr;
    }
  });
  worker.Start();
  WaitHandlingMessages([&worker] { return worker.Ended(); });
  worker.Join();
  if (held) std::fclose(held);
  EXPECT_EQ(error, "");
  EXPECT_EQ(attempts.load(), 2u);
  EXPECT_EQ(folder.Read("tw_package.exe"), "done");
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures[0], "reset");
  // Windows refuses to delete or replace a file held open; Linux does not.
  for (std::size_t i = 1; i < failures.size(); ++i) EXPECT_EQ(failures[i].rfind("Cannot create file", 0), 0u);
}

// A declined login ends the download at once with the server's refusal; a
// wrong one is asked again within the attempt and the download goes on.
TEST_F(DownloadWorker, ADeclinedLoginEndsTheDownloadAtOnce) {
  const struct {
    const char* Name;
    std::vector<bool> Answers;
    const char* Error;
    std::size_t Attempts;
  } cases[] = {
      {"declined", {false}, "Unauthorized", 1},
      {"wrong, then right", {true, true}, "", 1},
      {"wrong, then declined", {true, false}, "Unauthorized", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    error = "stale";
    attempts = 0;
    transport.Script = [this, &c](TFakeHttpRun& run) {
      ++attempts;
      run.Answers = {{401, "Unauthorized"}, {401, "Unauthorized"}, {200, "OK"}};
      run.Credentials = c.Answers;
      run.Chunks = {"done"};
      // Should a worker retry, the window's clock runs so that the test ends.
      run.OnStep = [this](const std::string& step) {
        if (step == "Open" && attempts.load() > 1) LetASecondPass();
      };
    };
    downloader.StartDownload();
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(attempts.load(), c.Attempts);
    EXPECT_EQ(downloader.GetRetryIndex(), 0) << "no retry window was waited out";
  }
}

// A pause far longer than the test: the user's cancel must end it, not its end.
TEST_F(DownloadWorker, ACancelEndsAPauseAtOnce) {
  loop.SetIdleTimeFlows(true);
  downloader.SetRetryPauses({600000, 600000});
  transport.Script = [this](TFakeHttpRun& run) {
    ++attempts;
    run.OnStep = [](const std::string& step) {
      if (step == "Send") RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
    };
  };
  // The first tick of the window comes while the worker pauses.
  onReport = [this] { downloader.Cancel(); };
  downloader.StartDownload();
  EXPECT_EQ(attempts.load(), 1u);
  EXPECT_EQ(events, std::vector<std::string>{"D2"});
  EXPECT_EQ(error, "cannot connect");
}

// The target that cannot be made ends the download with a text and its tag,
// reported once; a later success clears what earlier attempts recorded.
TEST_F(DownloadWorker, FailureTextAndTag) {
  TDownloader unreachable("http://host/pkg", folder.File("no-such-dir/tw_package.exe"));
  std::string text;
  unreachable.SetErrorStr(&text)->SetRetryTimeout(30);
  unreachable.StartDownload();
  EXPECT_EQ(text.rfind("Cannot create file", 0), 0u) << text;
  EXPECT_EQ(transport.Runs, 0);
  EXPECT_EQ(tracker->Exceptions(), std::vector<std::string>{"EFCreateError"});

  transport.Script = [this](TFakeHttpRun& run) {
    if (attempts++ == 0) run.Answers = {{503, "Service Unavailable"}};
    run.Chunks = {"done"};
  };
  std::vector<std::string> seen;
  downloader.SetProgressCallback([&](TObject*, std::int32_t, std::int32_t) { seen.push_back(error); });
  downloader.StartDownload();
  EXPECT_EQ(attempts.load(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"Service Unavailable", ""}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(folder.Read("tw_package.exe"), "done");
  EXPECT_EQ(tracker->Exceptions(), std::vector<std::string>{"EFCreateError"}) << "a success leaves no tag";
}

}  // namespace
