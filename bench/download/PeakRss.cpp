// Runs a program and prints its peak resident set size in KiB on stdout; exits
// with the program's exit code (127 when it cannot start). Usage:
// peak_rss PROGRAM [ARGUMENTS...]
//
// A child started straight from the benchmark inherits the benchmark's own
// peak: Linux carries the peak of the address space a process replaces into
// the new program's, and a spawned child replaces the parent's, shared until
// then. Started from this small process instead, the program's figure is its own.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
