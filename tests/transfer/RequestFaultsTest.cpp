// The request against servers that misbehave on purpose: held in every phase,
// refusing with bodies that never end, dripping, going silent, announcing
// more than 2 GiB, and addresses that carry control characters.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QIODevice>
#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "TransferTestSupport.h"
#include "fixtures/FullBacklogListener.h"
#include "fixtures/RawHttpServer.h"
#include "fixtures/TestServer.h"
#include "transfer/TQtDeviceStream.h"
#include "transfer/curl/uHostResolver.h"
#include "transfer/uWinInetRequest.h"

using fixtures::Fault;
using fixtures::FullBacklogListener;
using fixtures::RawHttpServer;
using fixtures::Route;
using fixtures::TestServer;
using namespace std::chrono_literals;

namespace {

// Polls pred on the calling thread about every 2 ms, so whatever pred reads must be safe to read
// while other threads change it. The condition is tested before the deadline, so one that already
// holds succeeds even with a zero timeout.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Answers every look-up only when released: a name server that hangs.
class HeldResolver : public IHostResolver {
 public:
  std::vector<std::string> Resolve(const std::string&, int) override {
    std::unique_lock lock(FLock);
    FEntered = true;
    FChanged.notify_all();
    // The 60 s limit lets a look-up thread end even if Release is never called. FReleased is not
    // reset, so look-ups after a release return at once.
    FChanged.wait_for(lock, 60s, [this] { return FReleased; });
    return {"127.0.0.1"};
  }
  bool Entered() {
    std::lock_guard lock(FLock);
    return FEntered;
  }
  void Release() {
    std::lock_guard lock(FLock);
    FReleased = true;
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FEntered = false, FReleased = false;
};

// Starts a GET of url on a thread, waits until reached() says the request sits
// in the phase under test, cancels it and expects the run to end as cancelled.
void ExpectCancelEndsTheRun(const std::string& url, const std::function<bool(const std::atomic<bool>&)>& reached) {
  THttpRequest request;
  // Only the cancel may end the run; the time-outs lie far beyond the guard.
  request.SetTimeouts(120000, 120000);
  TMemoryStream stream;
  request.SetFileStream(&stream);
  // Atomic because the progress callback sets it during the run while the test's thread polls it
  // through reached().
  std::atomic<bool> bodySeen{false};
  request.SetProgressProc([&](TObject*, std::int32_t, std::int32_t readed) {
    if (readed > 0) bodySeen = true;
  });
  // A thread can't be joined with a time limit, but a future can be waited on with one, so the
  // result travels through a promise.
  std::promise<THttpRequestResult> done;
  std::future<THttpRequestResult> result = done.get_future();
  std::thread run([&] {
    std::string out;
    done.set_value(request.Get(url, "", out));
  });
  // An expectation rather than an assertion: returning here would destroy a thread that is still
  // joinable and terminate the program. The run is cancelled and joined even when the phase was
  // not reached.
  EXPECT_TRUE(WaitUntil([&] { return reached(bodySeen); }, 20s)) << "the run never reached the phase";
  request.Cancel();
  // A hang guard, not a measure: the latency is bench/cancel's.
  const bool ended = result.wait_for(30s) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the cancelled run did not end";
  // The thread uses the request, the stream and the promise by reference, so it must finish before
  // they go out of scope.
  run.join();
  EXPECT_EQ(result.get(), hrError);
  EXPECT_EQ(request.ErrorMessage(), "Request has been cancelled");
}

TEST(RequestCancel, EndsTheRunInEveryPhase) {
  {
    SCOPED_TRACE("name look-up");
    // Through a proxy the proxy's name would be looked up, not this one.
    transfer_test::EnvScope http("http_proxy", nullptr), all("all_proxy", nullptr), allUpper("ALL_PROXY", nullptr),
        httpUpper("HTTP_PROXY", nullptr);
    RawHttpServer silent("", true);
    auto resolver = std::make_shared<HeldResolver>();
    SetHostResolver(resolver);
    ExpectCancelEndsTheRun(silent.Url("/").replace(7, 9, "localhost"),
                           [&](const std::atomic<bool>&) { return resolver->Entered(); });
    // Released only after the run has ended, which shows that the cancel did not need the look-up
    // to return.
    resolver->Release();
    SetHostResolver(nullptr);
  }
  {
    SCOPED_TRACE("connect");
    FullBacklogListener listener;
    ASSERT_GT(listener.Port(), 0);
    ExpectCancelEndsTheRun("http://127.0.0.1:" + std::to_string(listener.Port()) + "/",
                           [&](const std::atomic<bool>&) { return listener.SomeoneConnecting(); });
  }
  {
    SCOPED_TRACE("TLS handshake");
    RawHttpServer silent("", true);
    // Dropping the 4 characters of "http" leaves "://" and the rest, so the same silent port is
    // addressed as https. Once the connection is accepted, the client waits for a handshake answer
    // that does not come.
    ExpectCancelEndsTheRun("https" + silent.Url("/").substr(4),
                           [&](const std::atomic<bool>&) { return silent.Accepted() > 0; });
  }
  {
    SCOPED_TRACE("waiting for the status");
    RawHttpServer silent("", true);
    // A recorded request head means that the request was sent and only the answer is outstanding.
    ExpectCancelEndsTheRun(silent.Url("/"), [&](const std::atomic<bool>&) { return !silent.RequestHeads().empty(); });
  }
  {
    SCOPED_TRACE("body");
    TestServer server;
    // The server stops after 1000 of 100000 bytes, enough for a progress report above zero, which
    // marks this phase as reached.
    server.Set("/stall", Route{.Body = std::string(100000, 'b'), .FaultMode = Fault::Stall, .FaultAfter = 1000});
    ExpectCancelEndsTheRun(server.Url("/stall"), [](const std::atomic<bool>& body) { return body.load(); });
    server.ReleaseStalls();
  }
}

// Each server sends a complete header but less body than it announces, so waiting for the body
// would run into the stall time. The 302 belongs here because, without a Location, there is
// nowhere to follow it to.
TEST(RequestStatus, ARefusalFailsWhenItsStatusArrivesWithoutWaitingForItsBody) {
  const struct {
    const char* Name;
    std::string Response;
    const char* Text;
  } cases[] = {
      {"500, 10 of 100 bytes, then silence",
       "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100\r\n\r\n0123456789", "Internal Server Error"},
      {"404 announcing 1 GB", "HTTP/1.1 404 Not Found\r\nContent-Length: 1073741824\r\n\r\n" + std::string(65536, 'x'),
       "Not Found"},
      {"503, headers only, then silence", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n\r\n",
       "Service Unavailable"},
      {"302 without a Location", "HTTP/1.1 302 Found\r\nContent-Length: 9\r\n\r\n", "Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RawHttpServer server(c.Response, true);
    THttpRequest request;
    // Far longer than a run that stops at the status needs; a run that waits
    // for the body fails with 12002 instead.
    request.SetTimeouts(40000, 5000);
    TMemoryStream stream;
    request.SetFileStream(&stream);
    int reports = 0;
    request.SetProgressProc([&](TObject*, std::int32_t, std::int32_t) { ++reports; });
    std::string out;
    EXPECT_EQ(request.Get(server.Url("/"), "", out), hrError);
    EXPECT_EQ(request.ErrorMessage(), c.Text);
    EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
    // The bytes of a refusal's body must neither land in the caller's stream nor count as
    // progress, even where 65536 of them follow the header directly.
    EXPECT_TRUE(stream.Bytes().empty());
    EXPECT_EQ(reports, 0);
  }
}

TEST(RequestStall, OnlyTimeWithoutAnyByteFails) {
  TestServer server;
  ASSERT_TRUE(server.IsRunning());
  // One byte every 1.2 s averages below a byte a second, yet no gap reaches
  // the 2 s stall time: a slow but live server.
  server.Set("/drip", Route{.Body = "abc", .FaultMode = Fault::Drip, .DripChunk = 1, .DripDelay = 1200ms});
  server.Set("/silent-at-once", Route{.Body = std::string(100000, 's'), .FaultMode = Fault::Stall});
  // The 30000 bytes delivered first do not excuse the later silence: the stall time applies in the
  // middle of a body as well as before its first byte.
  server.Set("/silent-later", Route{.Body = std::string(100000, 's'), .FaultMode = Fault::Stall, .FaultAfter = 30000});
  const struct {
    const char* Path;
    THttpRequestResult Result;
    const char* Tag;
  } cases[] = {
      {"/drip", hrOk, ""},
      {"/silent-at-once", hrError, "EWinInetException_12002"},
      {"/silent-later", hrError, "EWinInetException_12002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    THttpRequest request;
    // The second value is the 2 s stall time. The drip's two gaps between its three bytes already
    // add up to 2.4 s, so a limit on the whole transfer would fail it, while one on each gap does
    // not.
    request.SetTimeouts(40000, 2000);
    std::string out;
    EXPECT_EQ(request.Get(server.Url(c.Path), "", out), c.Result) << request.ErrorMessage();
    if (c.Result == hrOk) {
      EXPECT_EQ(out, "abc");
    } else {
      EXPECT_EQ(request.ExceptionStr(), c.Tag);
    }
  }
  server.ReleaseStalls();
}

// Takes every byte and keeps none: a package far larger than memory.
class CountingSink : public QIODevice {
 public:
  // QIODevice refuses writes until the device is open, so it opens itself. Returning the full size
  // from writeData reports every piece as taken.
  CountingSink() { open(QIODevice::WriteOnly); }
  qint64 Count = 0;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override {
    Count += size;
    return size;
  }
};

TEST(RequestSize, APackageOver2GiBEndsCorrectlyWithSaneProgress) {
  // 3221225472 bytes, above the 2147483647 that the progress callback's 32-bit values can hold.
  // Halved, it is 1610612736, which fits.
  constexpr std::int64_t kSize = 3LL << 30;
  TestServer server;
  ASSERT_TRUE(server.IsRunning());
  server.SetHandler("/big", [](const httplib::Request&, httplib::Response& res) {
    static const std::string zeros(1 << 20, '\0');
    res.set_content_provider(static_cast<size_t>(kSize), "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               // The provider is called repeatedly with a growing offset; each
                               // call sends at most the 1 MiB of the shared zero block, so the
                               // server never holds the whole body either.
                               const size_t piece = std::min<size_t>({length, zeros.size(), kSize - offset});
                               return sink.write(zeros.data(), piece);
                             });
  });
  CountingSink sink;
  TQtDeviceStream stream(sink);
  THttpRequest request;
  request.SetFileStream(&stream);
  // Checked as they come: millions of reports are not worth keeping.
  std::int64_t reports = 0, disorder = 0, wrongTotal = 0;
  std::int32_t last = 0;
  request.SetProgressProc([&](TObject*, std::int32_t total, std::int32_t readed) {
    ++reports;
    if (total != static_cast<std::int32_t>(kSize >> 1)) ++wrongTotal;
    // Progress may neither go back nor pass the total. As last starts at 0, a count that
    // overflowed to a negative value is caught even in the first report.
    if (readed < last || readed > total) ++disorder;
    last = readed;
  });
  std::string out;
  ASSERT_EQ(request.Get(server.Url("/big"), "", out), hrOk) << request.ErrorMessage();
  EXPECT_EQ(sink.Count, kSize);
  // The request's own counters stay in bytes; only the reported values are scaled.
  EXPECT_EQ(request.FBytesReaded, kSize);
  EXPECT_EQ(request.FTotalSize, kSize);
  EXPECT_GT(reports, 0);
  EXPECT_EQ(wrongTotal, 0) << "3 GiB is reported in units of 2 bytes";
  EXPECT_EQ(disorder, 0);
  EXPECT_EQ(last, static_cast<std::int32_t>(kSize >> 1)) << "the closing report reads complete";
}

TEST(RequestAddress, AHostWithAControlCharacterIsRefusedBeforeAnyTransfer) {
  TestServer server;
  ASSERT_TRUE(server.IsRunning());
  server.Set("/x", Route{.Body = "never"});
  const std::string port = std::to_string(server.Port());
  for (const char control : {'\0', '\x01', '\t', '\n', '\x1f', '\x7f'}) {
    SCOPED_TRACE(static_cast<int>(control));
    // Appending a char to a std::string keeps even the zero character, so the full text reaches
    // Get. The port is the running server's: were the host cut at the control character and the
    // port kept, the request would arrive there and be counted below.
    const std::string url = std::string("http://127.0.0.1") + control + "evil.example:" + port + "/x";
    THttpRequest request;
    std::string out;
    EXPECT_EQ(request.Get(url, "", out), hrError);
    EXPECT_EQ(request.ExceptionStr(), "EWinInetException_12005");
  }
  EXPECT_EQ(server.CountFor("/x"), 0u);
}

}  // namespace
