// Cancel latency of one request held in each phase: a name look-up that takes
// 6 s (a resolver stand-in), a connect that is never accepted, a TLS handshake
// and a status that never come, a body that stops. For each phase it prints the
// median and the longest time from Cancel to the end of the run, and the ratio
// of the longest to what the phase would have held the request (the reference:
// the 6 s look-up, or the 40 s time-outs).
#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "fixtures/FullBacklogListener.h"
#include "fixtures/RawHttpServer.h"
#include "fixtures/TestServer.h"
#include "transfer/TQtDeviceStream.h"
#include "transfer/curl/TCurlTransport.h"
#include "transfer/curl/uHostResolver.h"
#include "transfer/uWinInetRequest.h"

using Clock = std::chrono::steady_clock;

namespace {

// The look-up the issue measured: six seconds for any name.
class SlowResolver : public IHostResolver {
 public:
  std::vector<std::string> Resolve(const std::string&, int) override {
    Entered = true;
    std::this_thread::sleep_for(std::chrono::seconds(6));
    return {"127.0.0.1"};
  }
  std::atomic<bool> Entered{false};
};

class NullSink : public QIODevice {
 public:
  NullSink() { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override { return size; }
};

// One run: start the request, wait until ready() says it sits in the phase,
// cancel, and return the milliseconds until the run has ended.
double CancelOnce(const std::string& url, const std::function<bool(bool bodySeen)>& ready) {
  THttpRequest request;
  NullSink sink;
  TQtDeviceStream stream(sink);
  request.SetFileStream(&stream);
  std::atomic<bool> body{false};
  request.SetProgressProc([&](TObject*, std::int32_t, std::int32_t readed) {
    if (readed > 0) body = true;
  });
  std::promise<void> ended;
  auto done = ended.get_future();
  std::thread run([&] {
    std::string out;
    request.Get(url, std::string(), out);
    ended.set_value();
  });
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  while (!ready(body) && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Settle into the phase, as a user's click would come well after it began.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = Clock::now();
  request.Cancel();
  done.wait();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.join();
  return ms;
}

void Report(const char* phase, std::vector<double> samples, double heldMs) {
  std::sort(samples.begin(), samples.end());
  const double median = samples[samples.size() / 2], longest = samples.back();
  std::printf("%-22s %10.2f %10.2f %10.0f %12.5f\n", phase, median, longest, heldMs, longest / heldMs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InstallCurlTransport();
  int runs = 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  unsetenv("http_proxy");
  unsetenv("https_proxy");

  std::printf("%-22s %10s %10s %10s %12s\n", "phase", "median ms", "max ms", "held ms", "max / held");
  {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
      fixtures::RawHttpServer silent("", true);
      auto resolver = std::make_shared<SlowResolver>();
      SetHostResolver(resolver);
      std::string url = silent.Url("/");
      url.replace(7, 9, "localhost");
      samples.push_back(CancelOnce(url, [&](bool) { return resolver->Entered.load(); }));
    }
    SetHostResolver(nullptr);
    Report("name look-up", samples, 6000);
  }
  {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
      fixtures::FullBacklogListener listener;
      samples.push_back(CancelOnce("http://127.0.0.1:" + std::to_string(listener.Port()) + "/",
                                   [&](bool) { return listener.SomeoneConnecting(); }));
    }
    Report("connect", samples, 40000);
  }
  {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
      fixtures::RawHttpServer silent("", true);
      samples.push_back(CancelOnce("https" + silent.Url("/").substr(4), [&](bool) { return silent.Accepted() > 0; }));
    }
    Report("TLS handshake", samples, 40000);
  }
  {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
      fixtures::RawHttpServer silent("", true);
      samples.push_back(CancelOnce(silent.Url("/"), [&](bool) { return !silent.RequestHeads().empty(); }));
    }
    Report("waiting for status", samples, 40000);
  }
  {
    std::vector<double> samples;
    fixtures::TestServer server;
    server.Set(
        "/stall",
        fixtures::Route{.Body = std::string(1 << 20, 'b'), .FaultMode = fixtures::Fault::Stall, .FaultAfter = 100000});
    for (int i = 0; i < runs; ++i) samples.push_back(CancelOnce(server.Url("/stall"), [](bool body) { return body; }));
    server.ReleaseStalls();
    Report("body", samples, 40000);
  }
  return 0;
}
