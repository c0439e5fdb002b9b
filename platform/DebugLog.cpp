/*
 * Sends each line to the installed sink, or to the system's log when none is set, with one mutex
 * covering both writing and swapping.
 */
#include "platform/DebugLog.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

TDebugLogSink& Sink() {
  static TDebugLogSink sink;
  return sink;
}

}  // namespace

void WriteDebugLog(const std::string& ALine) {
  std::lock_guard guard(SinkLock());
  if (Sink()) {
    // Runs under the lock, so a sink must not log or swap sinks itself: the mutex is not
    // recursive.
    Sink()(ALine);
  } else {
    WriteSystemDebugLog(ALine);
  }
}

TDebugLogSink SetDebugLogSink(TDebugLogSink ASink) {
  std::lock_guard guard(SinkLock());
  return std::exchange(Sink(), std::move(ASink));
}
