// Start-up to the first shown window of each edition against its floor (a
// program that shows what the wizard's first page shows, made raw on the same
// toolkit) and a bare window of the same toolkit and size, interleaved in one
// run, once with no ad server and once with an ad server that never answers.
// Prints the medians, the medians of the per-round ratios wizard/floor and
// wizard/bare, and each executable's size. Not a test: nothing is asserted.
// Needs an X display (DISPLAY), e.g. Xvfb without a window manager.
//
//   startup_bench [--pairs N] [--ads URL] [--timeout-ms MS]
//                 --edition NAME SUBJECT FLOOR REFERENCE [--launcher PROGRAM] ...
//
// An edition's floor and reference are started with the subject's window size
// as their two last arguments. A launcher (wine64, say) is put in front of all
// three programs. A "pair" is one round of the three.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProductSettings.h"
#include "SilentServer.h"
#include "WindowWatch.h"

extern char** environ;

namespace {

struct TEdition {
  std::string Name;
  std::string Subject;
  std::string Floor;
  std::string Reference;
  std::string Launcher;
};

struct TOptions {
  int Pairs = 11;
  int TimeoutMs = 30000;
  std::string AdsUrl = ProductSettings::AdsServerUrl;
  std::vector<TEdition> Editions;
};

[[noreturn]] void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--pairs N] [--ads URL] [--timeout-ms MS]\n"
               "          --edition NAME SUBJECT FLOOR REFERENCE [--launcher PROGRAM] ...\n",
               program);
  std::exit(2);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const int left = argc - i - 1;
    if (key == "--pairs" && left >= 1) {
      options.Pairs = std::max(1, std::atoi(argv[++i]));
    } else if (key == "--timeout-ms" && left >= 1) {
      options.TimeoutMs = std::max(1000, std::atoi(argv[++i]));
    } else if (key == "--ads" && left >= 1) {
      options.AdsUrl = argv[++i];
    } else if (key == "--edition" && left >= 4) {
      options.Editions.push_back({argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4], {}});
      i += 4;
    } else if (key == "--launcher" && left >= 1 && !options.Editions.empty()) {
      options.Editions.back().Launcher = argv[++i];
    } else {
      Usage(argv[0]);
    }
  }
  if (options.Editions.empty()) Usage(argv[0]);
  return options;
}

struct THostPort {
  std::string Host;
  int Port = 0;
};

// "http://127.0.0.1:47815" and the like; only loopback hosts are served here.
std::optional<THostPort> LoopbackHostPort(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  std::string rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  THostPort result{rest, url.compare(0, scheme, "https") == 0 ? 443 : 80};
  if (const std::size_t colon = rest.rfind(':'); colon != std::string::npos) {
    result.Host = rest.substr(0, colon);
    result.Port = std::atoi(rest.c_str() + colon + 1);
  }
  if (result.Host.rfind("127.", 0) != 0 || result.Port <= 0) return std::nullopt;
  return result;
}

// A network namespace of our own, so the fixed ad-server port is ours alone
// while other programs on the machine use theirs. Needs root; without it the
// run shares the machine's loopback.
bool EnterPrivateLoopback() {
  if (unshare(CLONE_NEWNET) != 0) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0) close(fd);
  return up;
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    if (item.rfind("QT_QPA_PLATFORM=", 0) == 0 || item.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    environment.push_back(item);
  }
  // Qt must draw on the X display that is watched.
  environment.push_back("QT_QPA_PLATFORM=xcb");
  return environment;
}

std::string SizeText(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "missing";
  char text[64];
  if (st.st_size >= (1 << 20))
    std::snprintf(text, sizeof text, "%.1f MiB", st.st_size / 1048576.0);
  else
    std::snprintf(text, sizeof text, "%.0f KiB", st.st_size / 1024.0);
  return text;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

class TBench {
 public:
  TBench(const TOptions& AOptions, TWindowWatch& AWatch) : FOptions(AOptions), FWatch(AWatch) {}

  // False when a program could not be started or showed no window.
  bool RunEdition(const TEdition& AEdition, const std::optional<THostPort>& AAds) {
    std::printf("\n== %s edition\n", AEdition.Name.c_str());
    std::printf("sizes: %s %s, %s %s, %s %s\n", AEdition.Subject.c_str(), SizeText(AEdition.Subject).c_str(),
                AEdition.Floor.c_str(), SizeText(AEdition.Floor).c_str(), AEdition.Reference.c_str(),
                SizeText(AEdition.Reference).c_str());
    // One start of each, not counted: fills the page cache and tells the
    // window size the reference must match.
    const TLaunchResult first = Launch(AEdition, AEdition.Subject, {});
    if (!first.Shown) return Fail(first);
    FSize = {std::to_string(first.Width), std::to_string(first.Height)};
    const TLaunchResult floor = Launch(AEdition, AEdition.Floor, FSize);
    if (!floor.Shown) return Fail(floor);
    const TLaunchResult reference = Launch(AEdition, AEdition.Reference, FSize);
    if (!reference.Shown) return Fail(reference);
    std::printf("window: %dx%d (floor %dx%d, bare %dx%d)\n", first.Width, first.Height, floor.Width, floor.Height,
                reference.Width, reference.Height);

    bool ok = RunCase(AEdition, "no ad server", nullptr);
    if (!AAds) {
      std::printf("ad server that never answers: skipped (the ad address is not a loopback one)\n");
      return ok;
    }
    TSilentServer silent(AAds->Host, AAds->Port);
    if (!silent.IsListening()) {
      std::printf("ad server that never answers: skipped (%s)\n", silent.Error().c_str());
      return false;
    }
    ok = RunCase(AEdition, "ad server never answers", &silent) && ok;
    return ok;
  }

 private:
  TLaunchResult Launch(const TEdition& AEdition, const std::string& AProgram, const std::vector<std::string>& AExtra) {
    std::vector<std::string> argv;
    if (!AEdition.Launcher.empty()) argv.push_back(AEdition.Launcher);
    argv.push_back(AProgram);
    argv.insert(argv.end(), AExtra.begin(), AExtra.end());
    return FWatch.Launch(argv, FEnvironment, FOptions.TimeoutMs);
  }

  bool Fail(const TLaunchResult& AResult) {
    std::printf("failed: %s\n", AResult.Error.c_str());
    return false;
  }

  bool RunCase(const TEdition& AEdition, const char* ACase, const TSilentServer* ASilent) {
    const std::string* programs[3] = {&AEdition.Subject, &AEdition.Floor, &AEdition.Reference};
    std::vector<double> times[3], overFloor, overBare;
    std::string rounds;
    for (int i = 0; i < FOptions.Pairs; ++i) {
      // The order turns each round, so that each program goes first, second
      // and third alike on a machine that warms up or cools down.
      double ms[3] = {};
      for (int k = 0; k < 3; ++k) {
        const int which = (i + k) % 3;
        const TLaunchResult result =
            Launch(AEdition, *programs[which], which == 0 ? std::vector<std::string>{} : FSize);
        if (!result.Shown) return Fail(result);
        ms[which] = result.Milliseconds;
      }
      for (int k = 0; k < 3; ++k) times[k].push_back(ms[k]);
      overFloor.push_back(ms[0] / ms[1]);
      overBare.push_back(ms[0] / ms[2]);
      char round[64];
      std::snprintf(round, sizeof round, " %.0f/%.0f/%.0f", ms[0], ms[1], ms[2]);
      rounds += round;
    }
    std::printf("%s: %s wizard median %.1f ms, floor median %.1f ms, bare median %.1f ms\n", ACase,
                AEdition.Name.c_str(), Median(times[0]), Median(times[1]), Median(times[2]));
    std::printf("  median ratio wizard/floor %.2f (goal <= 1.15), wizard/bare %.2f\n", Median(overFloor),
                Median(overBare));
    std::printf("  rounds (ms, wizard/floor/bare):%s\n", rounds.c_str());
    if (ASilent) std::printf("  connections the silent ad server accepted: %d\n", ASilent->Accepted());
    return true;
  }

  const TOptions& FOptions;
  TWindowWatch& FWatch;
  const std::vector<std::string> FEnvironment = ChildEnvironment();
  std::vector<std::string> FSize;
};

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  const std::optional<THostPort> ads = LoopbackHostPort(options.AdsUrl);
  if (EnterPrivateLoopback())
    std::printf("network: a private loopback for this run\n");
  else
    std::printf("network: the machine's loopback (not root?); another program may hold the ad port\n");

  TWindowWatch watch;
  if (!watch.IsConnected()) {
    std::fprintf(stderr, "startup_bench: cannot connect to the X display (DISPLAY=%s)\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  std::printf("start-up to the first shown window, %d rounds per case; ad server %s\n", options.Pairs,
              options.AdsUrl.c_str());
  TBench bench(options, watch);
  bool ok = true;
  for (const TEdition& edition : options.Editions) ok = bench.RunEdition(edition, ads) && ok;
  return ok ? 0 : 1;
}
