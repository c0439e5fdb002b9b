/*
 * Ends the process through a replaceable function guarded by a mutex.
 */
#include "platform/ProcessExit.h"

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

}  // namespace

void TerminateOwnProcess(int AExitCode) {
  TProcessTerminator terminator;
  {
    // Only the copy is made under the lock, so a terminator may call SetProcessTerminator without
    // deadlocking.
    std::lock_guard guard(TerminatorLock());
    terminator = CurrentTerminator();
  }
  // This call does not return, so an empty function is never invoked below.
  if (!terminator) EndOwnProcessAtOnce(AExitCode);
  terminator(AExitCode);
}

TProcessTerminator SetProcessTerminator(TProcessTerminator ATerminator) {
  std::lock_guard guard(TerminatorLock());
  TProcessTerminator previous = std::move(CurrentTerminator());
  CurrentTerminator() = std::move(ATerminator);
  return previous;
}
