#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "transfer/FakeHttpRun.h"
#include "transfer/uRequestRun.h"
#include "transfer/uWinInetUtils.h"

namespace {

struct TRunOutcome {
  bool Failed = false;
  std::string Message;
  std::int32_t Code = -1;
  std::string OutData;
};

TRunOutcome RunScripted(TFakeHttpRun& run, const TRunRequest& request, std::atomic<bool>& cancelled,
                        TStream* stream = nullptr, const TRunProgress& progress = {},
                        TRunCounters* counters = nullptr) {
  TRunOutcome outcome;
  TRunCounters own;
  outcome.OutData = "stale";
  try {
    PerformRun(run, request, cancelled, stream, progress, counters ? *counters : own, outcome.OutData);
  } catch (const EWinInetException& e) {
    outcome.Failed = true;
    outcome.Message = e.Message();
    outcome.Code = e.ErrorCode();
  }
  return outcome;
}

TEST(RequestRun, CredentialsLoopAndStatusTest) {
  const struct {
    const char* Name;
    std::vector<TFakeHttpRun::TAnswer> Answers;
    std::vector<bool> Credentials;
    const char* Failure;  // nullptr: the run succeeds
    std::size_t Sends;
    bool Declined = false;
  } cases[] = {
      {"plain 200", {{200, "OK"}}, {}, nullptr, 1},
      {"404 fails with its text", {{404, "Not Found"}}, {}, "Not Found", 1},
      {"other 2xx fail too", {{204, "No Content"}}, {}, "No Content", 1},
      {"no reason phrase: the number", {{500, ""}}, {}, "500", 1},
      {"401 answered, sent again", {{401, "Unauthorized"}, {200, "OK"}}, {true}, nullptr, 2},
      {"wrong login asks again", {{401, "Unauthorized"}, {401, "Unauthorized"}, {200, "OK"}}, {true, true}, nullptr, 3},
      {"proxy then server login", {{407, "Proxy"}, {401, "Auth"}, {200, "OK"}}, {true, true}, nullptr, 3},
      {"401 declined", {{401, "Unauthorized"}, {200, "OK"}}, {false}, "Unauthorized", 1, true},
      {"still refused after asking", {{407, "Proxy"}, {407, "Proxy again"}}, {true, false}, "Proxy again", 2, true},
      {"a 3xx the transport left fails", {{302, "Found"}}, {}, "Found", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeHttpRun run;
    run.Answers = c.Answers;
    run.Credentials = c.Credentials;
    run.Chunks = {"body"};
    std::atomic<bool> cancelled{false};
    TRunCounters counters;
    const TRunOutcome outcome = RunScripted(run, {"http://h/x", "a=1", true, {}}, cancelled, nullptr, {}, &counters);
    EXPECT_EQ(outcome.Failed, c.Failure != nullptr);
    EXPECT_EQ(counters.LoginDeclined, c.Declined);
    if (c.Failure) {
      EXPECT_EQ(outcome.Message, c.Failure);
      EXPECT_EQ(outcome.Code, 0);
      EXPECT_EQ(outcome.OutData, "");
    } else {
      EXPECT_EQ(outcome.OutData, "body");
    }
    EXPECT_EQ(run.Bodies, std::vector<std::string>(c.Sends, "a=1")) << "every send carries the same body";
    EXPECT_EQ(run.Closes, 1);
  }
}

TEST(RequestRun, TransportGetsTheUrlsTarget) {
  TFakeHttpRun run;
  std::atomic<bool> cancelled{false};
  RunScripted(run, {"https://u:p@dl.example:abc", "", false, {}}, cancelled);
  EXPECT_TRUE(run.Target.Secure);
  EXPECT_EQ(run.Target.Port, 443);
  EXPECT_EQ(run.Target.Path, "/");
  EXPECT_EQ(run.Target.User, "u");
  EXPECT_EQ(run.Target.Password, "p");
  EXPECT_EQ(run.Target.Host, "dl.example");
  EXPECT_FALSE(run.Target.IsPost);
}

TEST(RequestRun, StreamGetsEachChunkAndProgressIncludesTheClosingEmptyRead) {
  TFakeHttpRun run;
  run.Length = 6;
  run.Chunks = {"abc", "def"};
  TMemoryStream stream;
  std::vector<std::pair<std::int32_t, std::int32_t>> reports;
  std::atomic<bool> cancelled{false};
  TRunCounters counters;
  const TRunOutcome outcome = RunScripted(
      run, {"http://h/p", "", false, {}}, cancelled, &stream,
      [&](std::int32_t total, std::int32_t readed) { reports.emplace_back(total, readed); }, &counters);
  ASSERT_FALSE(outcome.Failed) << outcome.Message;
  EXPECT_EQ(stream.Bytes(), "abcdef");
  EXPECT_EQ(outcome.OutData, "") << "stream mode leaves the output empty";
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{6, 3}, {6, 6}, {6, 6}};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(counters.TotalSize, 6);
  EXPECT_EQ(counters.BytesReaded, 6);
  EXPECT_EQ(run.LargestReadAsked, 16384u);
}

// Takes any number of bytes and keeps only their count.
class TCountingStream : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void*, std::size_t ACount) override { Written += static_cast<std::int64_t>(ACount); }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return Written; }
  std::int64_t Size() override { return Written; }
  std::int64_t Written = 0;
};

TEST(RequestRun, PackagePast4GiBCountsIn64BitsAndReportsScaledSizes) {
  constexpr std::int64_t kSize = 5LL << 30;
  // Hands out as much as is asked until the announced size is reached; the
  // bytes themselves do not matter, only their count.
  struct TBigRun : TFakeHttpRun {
    std::int64_t Left = kSize;
    std::size_t Read(char*, std::size_t ASize) override {
      const auto got = static_cast<std::size_t>(std::min<std::int64_t>(Left, static_cast<std::int64_t>(ASize)));
      Left -= static_cast<std::int64_t>(got);
      return got;
    }
  } big;
  big.Length = kSize;
  TCountingStream stream;
  std::pair<std::int32_t, std::int32_t> last{0, 0};
  std::int32_t previous = -1;
  bool monotonic = true;
  std::atomic<bool> cancelled{false};
  TRunCounters counters;
  const TRunOutcome outcome = RunScripted(
      big, {"http://h/big", "", false, {}}, cancelled, &stream,
      [&](std::int32_t total, std::int32_t readed) {
        monotonic = monotonic && readed >= previous;
        previous = readed;
        last = {total, readed};
      },
      &counters);
  ASSERT_FALSE(outcome.Failed) << outcome.Message;
  EXPECT_EQ(stream.Written, kSize);
  EXPECT_EQ(counters.BytesReaded, kSize);
  EXPECT_TRUE(monotonic) << "a 32-bit count would wrap and go backwards";
  EXPECT_EQ(last.first, static_cast<std::int32_t>(kSize >> 2));
  EXPECT_EQ(last.second, last.first) << "the end reads as complete";
}

TEST(RequestRun, CancelAtEachCheckStopsBeforeTheNextStep) {
  const struct {
    const char* CancelIn;  // the step during which Cancel arrives; "" before the run
    std::vector<std::string> Calls;
  } cases[] = {
      {"", {}},
      {"Open", {"Open"}},
      {"Send", {"Open", "Send"}},
      {"Ask 401", {"Open", "Send", "Ask 401", "Send"}},  // the loop checks before it asks again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CancelIn);
    TFakeHttpRun run;
    run.Answers = {{401, "Unauthorized"}};
    run.Credentials = {true, true};
    std::atomic<bool> cancelled{std::string(c.CancelIn).empty()};
    run.OnStep = [&](const std::string& step) {
      if (step == c.CancelIn) cancelled = true;
    };
    const TRunOutcome outcome = RunScripted(run, {"http://h/x", "", false, {}}, cancelled);
    EXPECT_TRUE(outcome.Failed);
    EXPECT_EQ(outcome.Message, "Request has been cancelled");
    EXPECT_EQ(outcome.Code, 0);
    EXPECT_EQ(run.Calls, c.Calls);
    EXPECT_EQ(run.Closes, 1);
  }
}

TEST(RequestRun, TransportAndStreamFailuresLeaveThroughCloseWithWhatWasWritten) {
  TFakeHttpRun run;
  run.Chunks = {"first"};
  run.OnStep = [&](const std::string& step) {
    if (step == "Read" && run.Calls.size() > 3) RaiseWinInetError(WinInetError::ConnectionAborted, "aborted");
  };
  TMemoryStream stream;
  std::atomic<bool> cancelled{false};
  const TRunOutcome outcome = RunScripted(run, {"http://h/x", "", false, {}}, cancelled, &stream);
  EXPECT_TRUE(outcome.Failed);
  EXPECT_EQ(outcome.Code, WinInetError::ConnectionAborted);
  EXPECT_EQ(LastWinInetErrorCode(), WinInetError::ConnectionAborted);
  EXPECT_EQ(stream.Bytes(), "first") << "the stream keeps what it took";
  EXPECT_EQ(run.Closes, 1);

  class TFullStream : public TCountingStream {
    void Write(const void*, std::size_t) override { throw EWriteError("disk full"); }
  } full;
  TFakeHttpRun second;
  second.Chunks = {"x"};
  std::string out;
  TRunCounters counters;
  EXPECT_THROW(PerformRun(second, {"http://h/x", "", false, {}}, cancelled, &full, {}, counters, out), EWriteError);
  EXPECT_EQ(second.Closes, 1);
  SetLastWinInetErrorCode(0);
}

}  // namespace
