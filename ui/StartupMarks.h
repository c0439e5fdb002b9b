// Start-up marks: in a build configured with -DTW_STARTUP_MARKS=ON each mark
// writes "mark NAME MS" to stderr, MS being the monotonic clock in
// milliseconds, so the differences between the marks of one run show what
// each step up to the first picture costs (bench/startup measures only the
// whole). In any other build a mark is nothing. UI thread.
#pragma once

#ifdef TW_STARTUP_MARKS
#include <chrono>
#include <cstdio>
#endif

// Internal linkage: the files that mark may be built with and without the
// marks in one program, and must not share one definition.
namespace {

[[maybe_unused]] inline void StartupMark([[maybe_unused]] const char* AName) {
#ifdef TW_STARTUP_MARKS
  const std::chrono::duration<double, std::milli> now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(stderr, "mark %s %.1f\n", AName, now.count());
  std::fflush(stderr);
#endif
}

}  // namespace
