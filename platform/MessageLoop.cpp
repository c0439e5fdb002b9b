#include "platform/MessageLoop.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace {

std::atomic<IMessageLoop*> gLoop{nullptr};

// What the waiting worker learns about its call: run (maybe with an
// exception), or destroyed unrun.
struct THandOffState {
  std::mutex Lock;
  std::condition_variable Ended;
  bool Done = false;
  bool Ran = false;
  std::exception_ptr Error;

  void Finish(bool ARan, std::exception_ptr AError) {
    std::lock_guard guard(Lock);
    Done = true;
    Ran = ARan;
    Error = std::move(AError);
    Ended.notify_all();
  }
};

// Travels inside the posted call. The loop may copy the call or destroy it
// without running it; whichever copy goes last tells the worker it never ran.
class THandOff {
 public:
  THandOff(std::shared_ptr<THandOffState> AState, const std::function<void()>& AFunction)
      : FState(std::move(AState)), FFunction(AFunction) {}
  THandOff(const THandOff&) = delete;
  THandOff& operator=(const THandOff&) = delete;
  ~THandOff() {
    if (!FRan) FState->Finish(false, nullptr);
  }

  void Run() {
    if (FRan) return;
    FRan = true;
    std::exception_ptr error;
    try {
      FFunction();
    } catch (...) {
      error = std::current_exception();
    }
    FState->Finish(true, std::move(error));
  }

 private:
  std::shared_ptr<THandOffState> FState;
  const std::function<void()>& FFunction;  // the worker waits, so it outlives the call
  bool FRan = false;
};

}  // namespace

IMessageLoop& MessageLoop() {
  IMessageLoop* loop = gLoop.load();
  if (!loop) throw EInvalidOperation("No message loop is installed");
  return *loop;
}

IMessageLoop* SetMessageLoop(IMessageLoop* ALoop) { return gLoop.exchange(ALoop); }

void Synchronize(const std::function<void()>& AFunction) {
  IMessageLoop& loop = MessageLoop();
  // Queuing to ourselves and waiting would never end.
  if (loop.IsUiThread()) {
    AFunction();
    return;
  }
  auto state = std::make_shared<THandOffState>();
  {
    auto handOff = std::make_shared<THandOff>(state, AFunction);
    loop.Post([handOff] { handOff->Run(); });
  }
  bool ran = false;
  std::exception_ptr error;
  {
    std::unique_lock lock(state->Lock);
    state->Ended.wait(lock, [&state] { return state->Done; });
    ran = state->Ran;
    // Taken out, so the exception is freed where it is caught, not wherever the
    // loop drops the call.
    error = std::move(state->Error);
  }
  if (!ran) throw EThreadHandOff("The UI thread's message loop ended before it ran a hand-off");
  if (error) std::rethrow_exception(error);
}

void WaitHandlingMessages(const std::function<bool()>& APredicate) {
  while (!APredicate()) MessageLoop().HandleMessage();
}
