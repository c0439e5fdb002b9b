// Started by the process tests: writes what it sees to a report file, then
// exits with the code it was given.
//   platform_test_child <report-file> <exit-code> [arguments to report...]
// The report lists each argument, the target of stdin, every open descriptor
// above stderr, and its session.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  // Look before opening anything of our own.
  std::vector<int> open;
  for (int fd = 3; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) != -1) open.push_back(fd);
  char stdinTarget[256] = {};
  const ssize_t n = readlink("/proc/self/fd/0", stdinTarget, sizeof stdinTarget - 1);
  if (n < 0) std::snprintf(stdinTarget, sizeof stdinTarget, "closed");

  const std::string report = argv[1];
  const std::string partial = report + ".partial";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (!out) return 101;
  for (int i = 3; i < argc; ++i) std::fprintf(out, "arg:%s\n", argv[i]);
  std::fprintf(out, "stdin:%s\n", stdinTarget);
  for (int fd : open) std::fprintf(out, "fd:%d\n", fd);
  std::fprintf(out, "session:%d\n", static_cast<int>(getsid(0)));
  std::fclose(out);
  // Renamed whole, so a waiting test never reads half a report.
  if (std::rename(partial.c_str(), report.c_str()) != 0) return 102;
  return std::atoi(argv[2]);
}
