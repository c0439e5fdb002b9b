// The UI thread's message loop as the core sees it: queued calls from workers,
// nested waits that keep handling messages, and timers. The edition's UI
// backend implements it (Qt's event loop, a Win32 message loop); tests install
// a portable fake with a manual clock.
#pragma once

#include <functional>
#include <memory>

#include "platform/Exception.h"

// A timer of the UI thread: OnTimer runs there, between messages, every
// Interval milliseconds while enabled. UI thread only.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void SetInterval(int AMilliseconds) = 0;
  virtual int Interval() const = 0;
  // Enabling starts a fresh interval; disabling drops a tick not yet run.
  virtual void SetEnabled(bool AEnabled) = 0;
  virtual bool Enabled() const = 0;
};

class IMessageLoop {
 public:
  virtual ~IMessageLoop() = default;
  // Any thread. Queues AFunction to run on the UI thread, in posting order.
  // A call still queued when the loop goes away is destroyed unrun.
  virtual void Post(std::function<void()> AFunction) = 0;
  // UI thread. Handles every message waiting now, then returns.
  virtual void ProcessMessages() = 0;
  // UI thread. Handles one message, sleeping until one arrives when none waits.
  virtual void HandleMessage() = 0;
  virtual bool IsUiThread() const = 0;
  // UI thread. A new timer, disabled, whose ticks call AOnTimer.
  virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> AOnTimer) = 0;
};

// A hand-off to the UI thread that the loop destroyed unrun (it went away first).
TW_DECLARE_EXCEPTION(EThreadHandOff, Exception)

// The installed loop (not owned); raises EInvalidOperation when none is installed.
IMessageLoop& MessageLoop();
// Installs ALoop (null uninstalls); returns the previous one.
IMessageLoop* SetMessageLoop(IMessageLoop* ALoop);

// Worker thread. Runs AFunction on the UI thread and waits for its end; an
// exception it raises is raised here again. A call the loop destroys unrun
// raises EThreadHandOff, so a worker never waits for ever on a loop that ended.
void Synchronize(const std::function<void()>& AFunction);

// UI thread. Handles messages (HandleMessage) until APredicate holds; it is
// tested before the first message and after each one. Whoever makes it true
// from another thread must Post something afterwards to wake the wait.
void WaitHandlingMessages(const std::function<bool()>& APredicate);
