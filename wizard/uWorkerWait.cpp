#include "wizard/uWorkerWait.h"

#include <exception>
#include <mutex>
#include <thread>

#include "platform/MessageLoop.h"

void RunOnWorkerHandlingMessages(const std::function<void()>& AWork) {
  std::exception_ptr failure;
  std::mutex lock;
  bool ended = false;
  std::thread worker([&] {
    try {
      AWork();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard guard(lock);
      ended = true;
    }
    // Wakes the wait below.
    MessageLoop().Post([] {});
  });
  try {
    WaitHandlingMessages([&] {
      std::lock_guard guard(lock);
      return ended;
    });
  } catch (...) {
    // A wait that fails still may not leave the worker behind with its frame.
    worker.join();
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}
