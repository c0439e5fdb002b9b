#include "analytics/uCommonThread.h"

#include <algorithm>
#include <utility>

#include "platform/ThreadPriority.h"

namespace {

// Where parked threads wait. Never destroyed, so a parked thread stays valid
// while the process tears down its statics around it.
std::pair<std::mutex, std::condition_variable>& ParkingGate() {
  static auto* gate = new std::pair<std::mutex, std::condition_variable>;
  return *gate;
}

// The unit's finalisation: runs after everything created later (the tracker
// included) has been released, because it was constructed first.
struct TUnitLifetime {
  TUnitLifetime() { AdvThreadList(); }
  ~TUnitLifetime() { SuspendRunningThreads(); }
} gUnitLifetime;

}  // namespace

TAdvThread::TAdvThread() { AdvThreadList().Add(this); }

TAdvThread::~TAdvThread() {
  AdvThreadList().Remove(this);
  StopAndWait();
}

void TAdvThread::Start(TThreadPriority APriority) {
  std::lock_guard lock(FStateLock);
  if (FThread.joinable() || FTerminated) return;
  FRunning = true;
  FThread = std::thread(&TAdvThread::Run, this, APriority);
}

void TAdvThread::Run(TThreadPriority APriority) {
  if (APriority == TThreadPriority::tpLower) LowerCurrentThreadPriority();
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends only that worker; nobody is there to hear it.
  }
  std::lock_guard lock(FStateLock);
  FRunning = false;
  FStateChanged.notify_all();
}

void TAdvThread::Terminate() {
  std::lock_guard lock(FStateLock);
  FTerminated = true;
  FStateChanged.notify_all();
}

void TAdvThread::Wake() {
  std::lock_guard lock(FStateLock);
  FWakeRequested = true;
  FStateChanged.notify_all();
}

bool TAdvThread::Terminated() const {
  std::lock_guard lock(FStateLock);
  return FTerminated;
}

bool TAdvThread::IsRunning() const {
  std::lock_guard lock(FStateLock);
  return FRunning;
}

void TAdvThread::Suspend() {
  std::lock_guard lock(FStateLock);
  FSuspended = true;
  FStateChanged.notify_all();
}

bool TAdvThread::IsParked() const {
  std::lock_guard lock(FStateLock);
  return FParked;
}

void TAdvThread::StopAndWait() {
  {
    std::unique_lock lock(FStateLock);
    FTerminated = true;
    FStateChanged.notify_all();
    if (!FThread.joinable()) return;
    if (FSuspended) {
      FStateChanged.wait(lock, [&] { return FParked || !FRunning; });
      if (FParked) {
        FThread.detach();
        return;
      }
    }
  }
  FThread.join();
}

void TAdvThread::SleepUnlessTerminated(std::chrono::milliseconds ADuration) {
  std::unique_lock lock(FStateLock);
  FStateChanged.wait_for(lock, ADuration, [&] { return FTerminated || FSuspended || FWakeRequested; });
  FWakeRequested = false;
  if (FSuspended) ParkLocked(lock);
}

void TAdvThread::Pause(std::chrono::milliseconds ADuration) {
  std::unique_lock lock(FStateLock);
  FStateChanged.wait_for(lock, ADuration, [&] { return FSuspended; });
  if (FSuspended) ParkLocked(lock);
}

void TAdvThread::CheckSuspended() {
  std::unique_lock lock(FStateLock);
  if (FSuspended) ParkLocked(lock);
}

void TAdvThread::ParkLocked(std::unique_lock<std::mutex>& lock) {
  FParked = true;
  FStateChanged.notify_all();
  // From here on this object may be destroyed: touch none of its members.
  lock.unlock();
  auto& [gateLock, gate] = ParkingGate();
  std::unique_lock parked(gateLock);
  for (;;) gate.wait(parked);
}

void TAdvThreadList::Add(TAdvThread* AThread) {
  std::lock_guard lock(FLock);
  FThreads.push_back(AThread);
}

void TAdvThreadList::Remove(TAdvThread* AThread) {
  std::lock_guard lock(FLock);
  if (auto it = std::find(FThreads.begin(), FThreads.end(), AThread); it != FThreads.end()) FThreads.erase(it);
}

std::vector<TAdvThread*> TAdvThreadList::Snapshot() const {
  std::lock_guard lock(FLock);
  return FThreads;
}

TAdvThreadList& AdvThreadList() {
  static auto* list = new TAdvThreadList;
  return *list;
}

void SuspendRunningThreads() {
  auto& list = AdvThreadList();
  // Held for the whole walk: a thread being destroyed elsewhere waits in Remove
  // until the walk is past it, so no entry dangles while it is looked at.
  std::lock_guard lock(list.FLock);
  for (auto it = list.FThreads.rbegin(); it != list.FThreads.rend(); ++it) {
    try {
      if (*it && (*it)->IsRunning()) (*it)->Suspend();
    } catch (...) {
      // One stubborn entry must not keep the others running.
    }
  }
  list.FThreads.clear();
}
