// The designed times and counts, each pinned once. Every other test shortens
// them, so only this table notices when a default drifts.

#include <chrono>
#include <memory>

#include "WizardFixture.h"
#include "analytics/uSendThread.h"
#include "transfer/uWinInetRequest.h"

using namespace std::chrono_literals;

TEST_F(WizardTest, DesignedValuesAreTheDefaults) {
  const TSendThread::TOptions send;
  const THttpRequest request;
  // Built but not created: what a form and its download hold before anyone shortens them.
  const std::unique_ptr<TTestForm> form = BuildForm({}, DefaultValues());
  const std::unique_ptr<TTestDownloadService> download = MakeDownloadService(false);
  const struct {
    const char* What;
    long long Actual;
    long long Designed;
  } cases[] = {
      {"attempts an analytics hit gets", TSendThread::kAttempts, 7},
      {"pause after a failed analytics attempt, ms", send.RetryPause.count(), 5000},
      {"idle send thread's look at its queue, ms", send.IdleInterval.count(), 1000},
      {"download retry window, s", TWizardForm::kRetryTimeout, 30},
      {"retry countdown tick, ms", download->RetryTickInterval(), 1000},
      {"time between progress reports, ms", download->ProgressInterval(), 1000},
      {"connect time-out of a request, ms", request.ConnectTimeoutMs(), 40000},
      {"time without data before a transfer fails, ms", request.StallTimeoutMs(), 40000},
      {"banner interval, ms", form->PromoInterval(), 10000},
      {"balloon hint shown for, ms", form->HintDisplay().Timer().Interval(), 5000},
      {"analytics grace at a successful end, ms", TWizardForm::kAnalyticsGrace.count(), 1500},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Designed) << c.What;
  // Whatever it becomes, nobody waits on analytics for long.
  EXPECT_LE(TWizardForm::kAnalyticsGrace, 2s);
}
