// The form's download service over the downloader, a scripted transport and
// the fake message loop (time passes only where a script lets it).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/FakeMessageLoop.h"
#include "fixtures/RecordingTracker.h"
#include "fixtures/TestFolder.h"
#include "transfer/ScriptedTransport.h"
#include "transfer/uWinInetUtils.h"
#include "wizard/uPackageDownload.h"

namespace {

// Runs the download service against a scripted transport, to check its reports and what Cancel and
// Stop do in mid-transfer. Each attempt calls the script, which sets the answer and a step hook;
// the hook can move the fake clock, raise a transport error or stop the service. Run starts a
// download and gathers its reports as TReport values, which can be compared as whole lists. The
// loop, transport and tracker are installed for the process, so SetUp puts them in and TearDown
// takes them out.
struct TReport {
  std::int32_t Total, Readed;
  std::optional<int> SecondsLeft;
  bool operator==(const TReport&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages; a report of
// 3 of 3 bytes with no seconds left prints as 3/3/-.
void PrintTo(const TReport& r, std::ostream* os) {
  *os << r.Total << "/" << r.Readed << "/" << (r.SecondsLeft ? std::to_string(*r.SecondsLeft) : "-");
}

class PackageDownload : public testing::Test {
 protected:
  void SetUp() override {
    FPreviousLoop = SetMessageLoop(&loop);
    FPreviousTransport = SetHttpTransport(&transport);
    SetAnalyticsTracker(std::make_unique<fixtures::TRecordingTracker>());
    loop.SetIdleTimeFlows(false);
    service.SetRetryPauses({0, 0});
    // The tick source gives the same value each time, so by this clock no time passes during a
    // download.
    service.SetTickSource([] { return 5u; });
  }
  // Undoes SetUp in reverse order, so the previous loop comes back last.
  void TearDown() override {
    SetAnalyticsTracker(nullptr);
    SetHttpTransport(FPreviousTransport);
    SetMessageLoop(FPreviousLoop);
  }

  std::string Run() {
    return service.Download("http://host/pkg", target, 30,
                            [this](std::int32_t total, std::int32_t readed, std::optional<int> left) {
                              reports.push_back({total, readed, left});
                            });
  }

  fixtures::TFakeMessageLoop loop{std::chrono::seconds(30)};
  TScriptedTransport transport;
  fixtures::TTestFolder folder{"package"};
  const std::string target = folder.File("tw_package.exe");
  TPackageDownload service;
  std::vector<TReport> reports;
  // Atomic because the script counts attempts while the download runs, and its hook has to go
  // through Synchronize to reach the loop and the service.
  std::atomic<int> attempts{0};

 private:
  IMessageLoop* FPreviousLoop = nullptr;
  IHttpTransport* FPreviousTransport = nullptr;
};

TEST_F(PackageDownload, TheDownloadersOwnReportsCarryTheSecondsLeft) {
  transport.Script = [this](TFakeHttpRun& run) {
    // The old value decides: the first attempt sees 0 and will fail, the second sees 1 and goes
    // through.
    const bool first = attempts++ == 0;
    run.Length = 3;
    run.Chunks = {"abc"};
    run.OnStep = [this, first](const std::string& step) {
      if (step != "Send") return;
      // The clock moves on a second before the error is raised, so the time has passed by the time
      // the first attempt fails.
      Synchronize([this] { loop.Advance(1000); });
      if (first) RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
    };
  };
  EXPECT_EQ(Run(), "");
  // The failed attempt gives one report with no sizes (-1) and 30 seconds left. The second attempt
  // gives two of 3 out of 3 bytes, without seconds.
  EXPECT_EQ(reports, (std::vector<TReport>{{-1, -1, 30}, {3, 3, std::nullopt}, {3, 3, std::nullopt}}));
  EXPECT_EQ(folder.Read("tw_package.exe"), "abc");
}

// Both end the download and delete its file; only the user's cancel makes a
// failure recorded before it no longer count.
TEST_F(PackageDownload, CancelAndStopDuringTheDownload) {
  const struct {
    const char* Name;
    void (TPackageDownload::*Stop)();
    const char* Error;
  } cases[] = {
      {"Cancel", &TPackageDownload::Cancel, ""},
      {"Stop", &TPackageDownload::Stop, "cannot connect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The count starts again for each case, or the second case would have no failing first
    // attempt.
    attempts = 0;
    transport.Script = [this, &c](TFakeHttpRun& run) {
      const bool first = attempts++ == 0;
      run.Chunks = {"part", "rest"};
      run.OnStep = [this, &run, &c, first](const std::string& step) {
        if (step == "Send" && first) RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
        // Nothing happens until a read with at least four calls on record, so the stop lands in
        // the middle of the second attempt.
        if (step != "Read" || run.Calls.size() < 4) return;
        Synchronize([&] { (service.*c.Stop)(); });
        // Once the stop has closed the request, the read ends with the cancelled error, as a read
        // on a closed request would.
        if (run.Closes > 0) RaiseWinInetError(WinInetError::OperationCancelled, "closed");
      };
    };
    EXPECT_EQ(Run(), c.Error);
    // Two attempts and no more: the cancelled read must not lead to another retry.
    EXPECT_EQ(attempts.load(), 2);
    EXPECT_FALSE(std::filesystem::exists(target));
    // Outside a download there is nothing to stop.
    (service.*c.Stop)();
  }
}

}  // namespace
