// The UI thread's message loop over Qt's event loop: posted calls are queued
// calls to the UI thread, waits handle Qt events, timers are QTimers. Made and
// destroyed on the UI thread, once the application object exists; calls still
// queued when it goes are destroyed unrun.
#pragma once

#include <QObject>
#include <QThread>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/MessageLoop.h"

class TQtMessageLoop : public IMessageLoop {
 public:
  TQtMessageLoop();
  ~TQtMessageLoop() override;

  // Any thread, as long as the loop exists. The call runs through RunEventHandler.
  void Post(std::function<void()> AFunction) override;
  void ProcessMessages() override;
  void HandleMessage() override;
  bool IsUiThread() const override { return QThread::currentThread() == FUiThread; }
  std::unique_ptr<ITimer> CreateTimer(std::function<void()> AOnTimer) override;

 private:
  // Runs the oldest queued call; false when none waits.
  bool RunQueued();

  QThread* const FUiThread;
  std::mutex FLock;
  std::deque<std::function<void()>> FQueued;
  // The target of the wake-ups, one a call: Qt drops its queue with it.
  std::unique_ptr<QObject> FReceiver;
};
