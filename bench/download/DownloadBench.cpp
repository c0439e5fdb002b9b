// Serves a large generated file from a loopback server in a child process and
// downloads it twice to the same folder: once with `curl -o`, once with
// TDownloader while a 10 ms timer watches the UI thread's event loop. Prints
// both throughputs, their ratio, the peak resident memory of each downloader
// and the longest gap between timer ticks. Not a test: nothing is asserted.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "analytics/uAnalyticsTracker.h"
#include "fixtures/TestServer.h"
#include "transfer/MI.Downloader.h"

extern char** environ;

namespace {

constexpr std::size_t kPatternSize = 1 << 20;

struct Options {
  std::size_t SizeMiB = 1024;
  std::string Dir = ".";
  std::string Curl = "curl";
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--size-mib") {
      options.SizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (key == "--dir") {
      options.Dir = argv[i + 1];
    } else if (key == "--curl") {
      options.Curl = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: %s [--size-mib N] [--dir PATH] [--curl PROGRAM]\n", argv[0]);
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

CurlRun RunCurl(const Options& options, const std::string& url, const std::string& path) {
  std::string program = options.Curl, silent = "-sS", out = "-o";
  std::string target = path, source = url;
  char* argv[] = {program.data(), silent.data(), out.data(), target.data(), source.data(), nullptr};
  CurlRun run;
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.Seconds = clock.nsecsElapsed() / 1e9;
  run.PeakKiB = usage.ru_maxrss;
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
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
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
  const QString curlFile = dir + "/bench_curl.bin";
  const QString ourFile = dir + "/bench_tw.bin";

  const CurlRun curl = RunCurl(options, url, curlFile.toStdString());
  const qint64 curlBytes = QFileInfo(curlFile).size();
  QFile::remove(curlFile);

  qint64 longestGapMs = 0;
  QElapsedTimer sinceTick;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
  int reports = 0;
  QString error;
  TDownloader downloader(QString::fromStdString(url), ourFile);
  downloader.SetRetryTimeout(30)->SetErrorStr(&error)->SetProgressCallback(
      [&](TObject*, std::int32_t, std::int32_t) { ++reports; });
  QElapsedTimer clock;
  clock.start();
  sinceTick.start();
  watch.start();
  downloader.StartDownload();
  const double ourSeconds = clock.nsecsElapsed() / 1e9;
  watch.stop();
  const qint64 ourBytes = QFileInfo(ourFile).size();
  QFile::remove(ourFile);

  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  close(lifePipe[1]);
  waitpid(server, nullptr, 0);

  const double mib = static_cast<double>(size) / (1 << 20);
  const double curlRate = curl.Seconds > 0 ? mib / curl.Seconds : 0;
  const double ourRate = ourSeconds > 0 ? mib / ourSeconds : 0;
  std::printf("file: %.0f MiB over loopback, written to %s\n", mib, qPrintable(dir));
  std::printf("curl -o:     %8.1f MiB/s  (%.2f s, exit %d, %lld bytes, peak RSS %ld KiB)\n", curlRate, curl.Seconds,
              curl.ExitCode, static_cast<long long>(curlBytes), curl.PeakKiB);
  std::printf("TDownloader: %8.1f MiB/s  (%.2f s, error \"%s\", %lld bytes, %d progress reports)\n", ourRate,
              ourSeconds, qPrintable(error), static_cast<long long>(ourBytes), reports);
  std::printf("ratio TDownloader / curl: %.2f\n", curlRate > 0 ? ourRate / curlRate : 0.0);
  std::printf("peak RSS of this process (Qt + TDownloader): %ld KiB\n", self.ru_maxrss);
  std::printf("longest UI event-loop stall during TDownloader: %lld ms (timer every 10 ms)\n",
              static_cast<long long>(longestGapMs));
  const bool complete = error.isEmpty() && ourBytes == static_cast<qint64>(size) && curlBytes == ourBytes;
  return complete ? 0 : 1;
}
