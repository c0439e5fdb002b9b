// The UI thread's message loop over the Win32 message queue. Posted calls
// wait in a queue of their own; a message to a hidden message-only window
// wakes the UI thread for them, one call per message, so that the queue never
// overflows the system's and other messages keep their turn. Timers are
// SetTimer timers of the same window. Made and destroyed on the UI thread;
// calls still queued when it goes are destroyed unrun.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/MessageLoop.h"

class TWinTimer;

class TWinMessageLoop : public IMessageLoop {
 public:
  TWinMessageLoop();
  ~TWinMessageLoop() override;
  TWinMessageLoop(const TWinMessageLoop&) = delete;
  TWinMessageLoop& operator=(const TWinMessageLoop&) = delete;

  // Any thread, as long as the loop exists. The call runs through RunEventHandler.
  void Post(std::function<void()> AFunction) override;
  void ProcessMessages() override;
  void HandleMessage() override;
  bool IsUiThread() const override { return GetCurrentThreadId() == FUiThread; }
  std::unique_ptr<ITimer> CreateTimer(std::function<void()> AOnTimer) override;

  HWND Window() const { return FWindow; }

  // For TWinTimer: a running timer gets a fresh id each time it starts, so a
  // tick of an earlier start that still waits in the queue finds no timer.
  UINT_PTR StartTimer(TWinTimer* ATimer, int AInterval);
  void StopTimer(UINT_PTR AId);
  void Forget(TWinTimer* ATimer);

 private:
  static LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  void RunNextCall();
  void Tick(UINT_PTR AId);

  const DWORD FUiThread;
  HWND FWindow = nullptr;
  std::mutex FLock;
  std::deque<std::function<void()>> FCalls;
  bool FWakePosted = false;
  std::map<UINT_PTR, TWinTimer*> FRunningTimers;
  std::set<TWinTimer*> FTimers;
  UINT_PTR FNextTimerId = 1;
};
