#include "transfer/uPromptTurn.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/MessageLoop.h"

namespace {

std::mutex gLock;
std::condition_variable gFreed;
bool gOpen = false;

// The last login given for each proxy, numbered in the order given, so that a
// request takes only one given after it began to wait: one given earlier was
// sent already and refused, or belongs to a request long gone.
struct TGivenAnswer {
  std::uint64_t Number = 0;
  TPromptAnswer Answer;
};
std::map<std::string, TGivenAnswer> gProxyAnswers;
std::uint64_t gAnswersGiven = 0;

// How late a waiter notices that its request was closed.
constexpr std::chrono::milliseconds kGiveUpPoll{50};

// The installed loop when the calling thread is its UI thread, else null.
IMessageLoop* UiLoopOfThisThread() {
  try {
    IMessageLoop& loop = MessageLoop();
    return loop.IsUiThread() ? &loop : nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
}

}  // namespace

TPromptTurn::TPromptTurn(const std::function<bool()>& AGiveUp, std::string AProxy) : FProxy(std::move(AProxy)) {
  std::uint64_t waitingFrom = 0;
  {
    const std::lock_guard<std::mutex> guard(gLock);
    waitingFrom = gAnswersGiven;
  }
  const auto take = [this, &AGiveUp, waitingFrom] {
    // Called with gLock held.
    if (AGiveUp && AGiveUp()) return true;
    if (gOpen) return false;
    gOpen = true;
    FHeld = true;
    if (!FProxy.empty()) {
      const auto given = gProxyAnswers.find(FProxy);
      if (given != gProxyAnswers.end() && given->second.Number > waitingFrom) FProxyAnswer = given->second.Answer;
    }
    return true;
  };
  // A prompt that a worker shows through a hand-off to the UI thread needs
  // that thread: the UI thread waits for its own turn handling messages, or
  // the open prompt could never be shown, nor end.
  if (UiLoopOfThisThread()) {
    WaitHandlingMessages([&take] {
      const std::lock_guard<std::mutex> guard(gLock);
      return take();
    });
    return;
  }
  std::unique_lock<std::mutex> guard(gLock);
  while (!take()) gFreed.wait_for(guard, kGiveUpPoll);
}

void TPromptTurn::Answered(const TPromptAnswer& AAnswer) {
  if (!FHeld || FProxy.empty()) return;
  const std::lock_guard<std::mutex> guard(gLock);
  gProxyAnswers[FProxy] = TGivenAnswer{++gAnswersGiven, AAnswer};
}

TPromptTurn::~TPromptTurn() {
  if (!FHeld) return;
  {
    const std::lock_guard<std::mutex> guard(gLock);
    gOpen = false;
  }
  gFreed.notify_all();
  // Wakes a UI thread waiting for its turn among its messages.
  try {
    MessageLoop().Post([] {});
  } catch (const Exception&) {
  }
}
