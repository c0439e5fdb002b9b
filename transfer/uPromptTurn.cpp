#include "transfer/uPromptTurn.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex gLock;
std::condition_variable gFreed;
bool gOpen = false;

// How late a waiter notices that its request was closed.
constexpr std::chrono::milliseconds kGiveUpPoll{50};

}  // namespace

TPromptTurn::TPromptTurn(const std::function<bool()>& AGiveUp) {
  std::unique_lock<std::mutex> guard(gLock);
  while (gOpen) {
    if (AGiveUp && AGiveUp()) return;
    gFreed.wait_for(guard, kGiveUpPoll);
  }
  if (AGiveUp && AGiveUp()) return;
  gOpen = true;
  FHeld = true;
}

TPromptTurn::~TPromptTurn() {
  if (!FHeld) return;
  {
    const std::lock_guard<std::mutex> guard(gLock);
    gOpen = false;
  }
  gFreed.notify_all();
}
