#include "platform/ProcessExit.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex& TerminatorLock() {
  static std::mutex lock;
  return lock;
}

TProcessTerminator& CurrentTerminator() {
  static TProcessTerminator terminator;
  return terminator;
}

// No destructors and no atexit handlers: threads that are still running
// (ad fetches, the analytics sender) must not be joined or torn down under us.
[[noreturn]] void EndAtOnce(int exitCode) {
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace

void TerminateOwnProcess(int exitCode) {
  TProcessTerminator terminator;
  {
    std::lock_guard guard(TerminatorLock());
    terminator = CurrentTerminator();
  }
  if (!terminator) EndAtOnce(exitCode);
  terminator(exitCode);
}

TProcessTerminator SetProcessTerminator(TProcessTerminator terminator) {
  std::lock_guard guard(TerminatorLock());
  TProcessTerminator previous = std::move(CurrentTerminator());
  CurrentTerminator() = std::move(terminator);
  return previous;
}
