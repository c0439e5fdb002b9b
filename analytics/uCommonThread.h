// TAdvThread: a worker thread that keeps itself in the process-wide list of live
// threads (AdvThreadList), so that an orderly program end can stop every one of
// them from doing anything more without waiting for it (SuspendRunningThreads).
//
// A thread cannot be frozen from outside portably, so a suspended thread parks
// itself for good at its next safe point: the top of a pass of its loop, or any
// sleep it takes through this class. A parked thread touches nothing any more;
// the end of the process takes it down, and its object may be destroyed without
// waiting for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

enum class TThreadPriority { tpNormal, tpLower };

class TAdvThread {
 public:
  TAdvThread();  // entered in AdvThreadList; not started yet
  virtual ~TAdvThread();
  TAdvThread(const TAdvThread&) = delete;
  TAdvThread& operator=(const TAdvThread&) = delete;

  // Runs Execute on a new thread. tpLower: one nice step below the creator's.
  void Start(TThreadPriority APriority = TThreadPriority::tpNormal);
  // Asks Execute to end; wakes a sleep taken with SleepUnlessTerminated. Any thread.
  void Terminate();
  // Ends the current (or the next) SleepUnlessTerminated early, so new work
  // is not left waiting for the sleep to run out. Any thread.
  void Wake();
  bool Terminated() const;
  // True from Start until Execute has returned (a parked thread still runs).
  bool IsRunning() const;
  // Parks the thread at its next safe point, for good. Any thread.
  void Suspend();
  bool IsParked() const;

 protected:
  virtual void Execute() = 0;

  // Every derived destructor calls this first, before its own members go: asks
  // Execute to end and waits for it; a suspended thread is waited for only until
  // it has parked, then let go. Not from the thread itself.
  void StopAndWait();
  // Sleeps up to ADuration; returns early on Terminate or Wake (parks on Suspend).
  void SleepUnlessTerminated(std::chrono::milliseconds ADuration);
  // Sleeps ADuration whatever Terminate says (parks on Suspend).
  void Pause(std::chrono::milliseconds ADuration);
  // Parks for good once Suspend was asked; the caller must hold no lock.
  void CheckSuspended();

 private:
  void Run(TThreadPriority APriority);
  void ParkLocked(std::unique_lock<std::mutex>& lock);

  std::thread FThread;
  mutable std::mutex FStateLock;
  std::condition_variable FStateChanged;
  bool FTerminated = false;
  bool FSuspended = false;
  bool FRunning = false;
  bool FParked = false;
  // Kept until a sleep consumes it, so a wake that comes just before the
  // sleep begins is not lost.
  bool FWakeRequested = false;
};

// The live TAdvThread objects in creation order, under a lock of their own.
class TAdvThreadList {
 public:
  void Add(TAdvThread* AThread);
  void Remove(TAdvThread* AThread);  // its first occurrence
  std::vector<TAdvThread*> Snapshot() const;

 private:
  friend void SuspendRunningThreads();
  mutable std::mutex FLock;
  std::vector<TAdvThread*> FThreads;
};

// Created when the module initialises; lives until the process ends.
TAdvThreadList& AdvThreadList();

// Parks every listed thread that still runs, last created first, ignoring any
// failure on the way, then empties the list. Runs by itself when the module is
// finalised at an orderly program end; threads created later are listed again.
void SuspendRunningThreads();
