// Serves a large generated file from a loopback server in a child process and
// downloads it in pairs to the same folder: once with `curl -o`, once with
// TDownloader while a 10 ms timer watches the UI thread's event loop. Prints
// both throughputs and their ratio per pair, the medians and the median of the
// per-pair ratios, the peak resident memory of each downloader and the longest
// gap between timer ticks. Not a test: only a download that fails or comes out
// at the wrong size makes it fail.
//
//   download_bench [--size-mib N] [--pairs N] [--dir PATH] [--curl PROGRAM]
#include <httplib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analytics/uAnalyticsTracker.h"
#include "fixtures/TestServer.h"
#include "transfer/MI.Downloader.h"
#include "transfer/curl/TCurlTransport.h"
#include "ui/qt/QtMessageLoop.h"

extern char** environ;

namespace {

constexpr std::size_t kPatternSize = 1 << 20;

struct Options {
  std::size_t SizeMiB = 1024;
  int Pairs = 5;
  std::string Dir = ".";
  std::string Curl = "curl";
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--size-mib") {
      options.SizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (key == "--pairs") {
      options.Pairs = std::max(1, std::atoi(argv[i + 1]));
    } else if (key == "--dir") {
      options.Dir = argv[i + 1];
    } else if (key == "--curl") {
      options.Curl = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: %s [--size-mib N] [--pairs N] [--dir PATH] [--curl PROGRAM]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

// Runs in the forked child: serves /big until the parent closes its pipe, so
// the server's memory and threads never count against the downloaders.
[[noreturn]] void ServeUntilParentLeaves(std::uint64_t size, int portPipe, int lifePipe) {
  static std::string pattern(kPatternSize, '\0');
  for (std::size_t i = 0; i < kPatternSize; ++i) pattern[i] = static_cast<char>('A' + (i * 31 + i / 4093) % 57);
  fixtures::TestServer server;
  server.SetHandler("/big", [size](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(size, "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               const std::size_t at = offset % kPatternSize;
                               const std::size_t n = std::min({length, kPatternSize - at, std::size_t{256} << 10});
                               return sink.write(pattern.data() + at, n);
                             });
  });
  const int port = server.Port();
  if (write(portPipe, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
  close(portPipe);
  char byte;
  while (read(lifePipe, &byte, 1) > 0) {
  }
  server.Stop();
  _exit(0);
}

// A benchmark reports no usage: a failed download would otherwise raise the
// tracker, which needs the product's constants that only the wizard provides.
class TSilentTracker : public TAnalyticsTracker {
 public:
  void SetClientID(const std::string&) override {}
  void SendEvent(TActionTypes, const std::string&) override {}
  void SendCrash(const std::string&) override {}
  void SendException(const std::string&) override {}
};

struct CurlRun {
  double Seconds = 0;
  long PeakKiB = 0;
  int ExitCode = -1;
};

struct OurRun {
  double Seconds = 0;
  std::string Error;
  int Reports = 0;
  qint64 LongestGapMs = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

CurlRun RunCurl(const Options& options, const std::string& url, const std::string& path) {
  std::string launcher = TW_PEAK_RSS, program = options.Curl, silent = "-sS", out = "-o";
  std::string target = path, source = url;
  char* argv[] = {launcher.data(), program.data(), silent.data(), out.data(), target.data(), source.data(), nullptr};
  CurlRun run;
  int peakPipe[2];
  if (pipe(peakPipe) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, peakPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, peakPipe[0]);
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, launcher.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(peakPipe[1]);
  if (spawned != 0) {
    close(peakPipe[0]);
    return run;
  }
  std::string peak;
  char chunk[64];
  for (ssize_t got; (got = read(peakPipe[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    peak.append(chunk, static_cast<std::size_t>(got));
  }
  close(peakPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.Seconds = clock.nsecsElapsed() / 1e9;
  run.PeakKiB = std::strtol(peak.c_str(), nullptr, 10);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

OurRun RunOurs(const std::string& url, const QString& path) {
  OurRun run;
  QElapsedTimer sinceTick;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { run.LongestGapMs = std::max(run.LongestGapMs, sinceTick.restart()); });
  TDownloader downloader(url, path.toStdString());
  downloader.SetRetryTimeout(30)
      ->SetErrorStr(&run.Error)
      ->SetProgressCallback([&](TObject*, std::int32_t, std::int32_t) { ++run.Reports; });
  QElapsedTimer clock;
  clock.start();
  sinceTick.start();
  watch.start();
  downloader.StartDownload();
  run.Seconds = clock.nsecsElapsed() / 1e9;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  InstallCurlTransport();
  const QString dir = QDir(QString::fromStdString(options.Dir)).absolutePath();
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "download_bench: the output folder %s does not exist and cannot be made\n", qPrintable(dir));
    return 1;
  }
  SetAnalyticsTracker(std::make_unique<TSilentTracker>());
  const std::uint64_t size = static_cast<std::uint64_t>(options.SizeMiB) << 20;

  int portPipe[2], lifePipe[2];
  if (pipe(portPipe) != 0 || pipe(lifePipe) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) {
    close(portPipe[0]);
    close(lifePipe[1]);
    ServeUntilParentLeaves(size, portPipe[1], lifePipe[0]);
  }
  close(portPipe[1]);
  close(lifePipe[0]);
  int port = 0;
  if (read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port) || port <= 0) return 1;

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The downloader waits and hands off through the installed loop.
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
  const QString curlFile = dir + "/bench_curl.bin";
  const QString ourFile = dir + "/bench_tw.bin";

  const double mib = static_cast<double>(size) / (1 << 20);
  std::printf("file: %.0f MiB over loopback, %d pairs, written to %s (goal: median ratio >= 0.95)\n", mib,
              options.Pairs, qPrintable(dir));
  std::vector<double> curlRates, ourRates, ratios;
  long curlPeakKiB = 0;
  qint64 longestGapMs = 0;
  bool complete = true;
  for (int i = 0; i < options.Pairs; ++i) {
    CurlRun curl;
    OurRun ours;
    qint64 curlBytes = 0, ourBytes = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // Alternating who goes first evens out a machine that warms up or
      // cools down, and the page cache that one run leaves the next.
      if ((turn == 0) == (i % 2 == 0)) {
        ours = RunOurs(url, ourFile);
        ourBytes = QFileInfo(ourFile).size();
        QFile::remove(ourFile);
      } else {
        curl = RunCurl(options, url, curlFile.toStdString());
        curlBytes = QFileInfo(curlFile).size();
        QFile::remove(curlFile);
      }
    }
    const double curlRate = curl.Seconds > 0 ? mib / curl.Seconds : 0;
    const double ourRate = ours.Seconds > 0 ? mib / ours.Seconds : 0;
    const double ratio = curlRate > 0 ? ourRate / curlRate : 0.0;
    curlRates.push_back(curlRate);
    ourRates.push_back(ourRate);
    ratios.push_back(ratio);
    curlPeakKiB = std::max(curlPeakKiB, curl.PeakKiB);
    longestGapMs = std::max(longestGapMs, ours.LongestGapMs);
    std::printf(
        "pair %d: curl -o %7.1f MiB/s (%.2f s, exit %d)  TDownloader %7.1f MiB/s (%.2f s, %d progress "
        "reports%s%s)  ratio %.2f\n",
        i + 1, curlRate, curl.Seconds, curl.ExitCode, ourRate, ours.Seconds, ours.Reports,
        ours.Error.empty() ? "" : ", error ", ours.Error.c_str(), ratio);
    if (!ours.Error.empty() || ourBytes != static_cast<qint64>(size) || curlBytes != ourBytes) {
      std::printf("pair %d: incomplete: curl %lld bytes, TDownloader %lld bytes of %lld\n", i + 1,
                  static_cast<long long>(curlBytes), static_cast<long long>(ourBytes), static_cast<long long>(size));
      complete = false;
    }
    std::fflush(stdout);
  }

  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  close(lifePipe[1]);
  waitpid(server, nullptr, 0);

  std::printf("median: curl -o %.1f MiB/s, TDownloader %.1f MiB/s, median ratio TDownloader / curl: %.2f\n",
              Median(curlRates), Median(ourRates), Median(ratios));
  std::printf("peak RSS: curl -o %ld KiB, this process (Qt + TDownloader) %ld KiB\n", curlPeakKiB, self.ru_maxrss);
  std::printf("longest UI event-loop stall during TDownloader: %lld ms (timer every 10 ms)\n",
              static_cast<long long>(longestGapMs));
  SetMessageLoop(nullptr);
  return complete ? 0 : 1;
}
