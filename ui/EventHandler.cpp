#include "ui/EventHandler.h"

#include <utility>

namespace {

TExceptionHook& Hook() {
  static TExceptionHook hook;
  return hook;
}

void Report(const std::exception& E) noexcept {
  // A copy, so a hook that replaces itself does not pull the ground from under its own call.
  TExceptionHook hook;
  try {
    hook = Hook();
    if (hook) hook(E);
  } catch (...) {
    // The hook must not take the program down with a second exception.
  }
}

}  // namespace

TExceptionHook SetApplicationExceptionHook(TExceptionHook AHook) { return std::exchange(Hook(), std::move(AHook)); }

void RunEventHandler(const std::function<void()>& AHandler) noexcept {
  try {
    if (AHandler) AHandler();
  } catch (const std::exception& e) {
    Report(e);
  } catch (...) {
    Report(EUnknownException("unknown exception"));
  }
}
