/*
 * Runs posted calls and timer ticks on the UI thread through a hidden window. Post queues a call
 * under FLock and sends a wake message; PumpMessage dispatches it to WindowProc, where RunNextCall
 * takes one call off the queue and runs it. WM_TIMER goes the same way to Tick, which finds the
 * timer by its id. Only the call queue and FWakePosted are shared between threads and guarded by
 * FLock; the timer maps have no lock and belong to the UI thread.
 */
#include "ui/win32/WinMessageLoop.h"

#include <cassert>
#include <stdexcept>

#include "ui/EventHandler.h"
#include "ui/win32/WinGuard.h"
#include "ui/win32/WinMessagePump.h"
#include "ui/win32/WinTimer.h"

namespace {

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"TillwrightMessageLoop";

}  // namespace

TWinMessageLoop::TWinMessageLoop() : FUiThread(GetCurrentThreadId()) {
  // The class is registered once per process, by the first loop made; later loops reuse the
  // result, a failed one included.
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TWinMessageLoop::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  if (!registered) throw std::runtime_error("The message loop's window class cannot be registered");
  FWindow = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
  if (!FWindow) throw std::runtime_error("The message loop's window cannot be created");
}

TWinMessageLoop::~TWinMessageLoop() {
  assert(IsUiThread());
  for (TWinTimer* timer : FTimers) timer->LoopGone();
  // This also ends the window's SetTimer timers. Windows lets only the thread that made a window
  // destroy it.
  DestroyWindow(FWindow);
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard guard(FLock);
    dropped.swap(FCalls);
  }
  // Destroyed here, outside the lock: a hand-off's destruction wakes its worker.
}

void TWinMessageLoop::Post(std::function<void()> AFunction) {
  std::lock_guard guard(FLock);
  FCalls.push_back(std::move(AFunction));
  // FWakePosted means that a wake message is on its way, so three quick posts send one message and
  // RunNextCall sends the other two. A failed post leaves it false, and the next Post tries again.
  if (!FWakePosted) FWakePosted = PostMessageW(FWindow, kWakeMessage, 0, 0) != FALSE;
}

void TWinMessageLoop::ProcessMessages() {
  assert(IsUiThread());
  while (PumpMessage(false) == TPumped::pmHandled) {
  }
}

void TWinMessageLoop::HandleMessage() {
  assert(IsUiThread());
  PumpMessage(true);
}

std::unique_ptr<ITimer> TWinMessageLoop::CreateTimer(std::function<void()> AOnTimer) {
  // SetTimer ticks on the thread that owns the window.
  assert(IsUiThread());
  return std::make_unique<TWinTimer>(*this, std::move(AOnTimer));
}

UINT_PTR TWinMessageLoop::StartTimer(TWinTimer* ATimer, int AInterval) {
  FTimers.insert(ATimer);
  const UINT_PTR id = FNextTimerId++;
  // With no callback given, the ticks reach WindowProc as WM_TIMER. The 0 returned on failure
  // reads as "not running" in TWinTimer, as real ids start at 1.
  if (!SetTimer(FWindow, id, static_cast<UINT>(AInterval), nullptr)) return 0;
  FRunningTimers[id] = ATimer;
  return id;
}

void TWinMessageLoop::StopTimer(UINT_PTR AId) {
  if (FRunningTimers.erase(AId)) KillTimer(FWindow, AId);
}

void TWinMessageLoop::Forget(TWinTimer* ATimer) { FTimers.erase(ATimer); }

void TWinMessageLoop::RunNextCall() {
  std::function<void()> call;
  {
    std::lock_guard guard(FLock);
    if (FCalls.empty()) {
      FWakePosted = false;
      return;
    }
    call = std::move(FCalls.front());
    FCalls.pop_front();
    // The next call has its own message, posted before this one runs: a call
    // that waits in a nested loop must not hold back those after it.
    FWakePosted = !FCalls.empty() && PostMessageW(FWindow, kWakeMessage, 0, 0) != FALSE;
  }
  // The lock is released by now, so the call may itself Post; FLock is not recursive.
  RunEventHandler(call);
}

void TWinMessageLoop::Tick(UINT_PTR AId) {
  const auto timer = FRunningTimers.find(AId);
  if (timer != FRunningTimers.end()) timer->second->Tick();
}

LRESULT CALLBACK TWinMessageLoop::WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  // Stores the pointer that CreateWindowExW was given. Until then loop is null and messages take
  // the default handling.
  if (AMessage == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
    SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* loop = reinterpret_cast<TWinMessageLoop*>(GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (loop && AMessage == kWakeMessage)
    return RunGuarded([loop] {
      loop->RunNextCall();
      return LRESULT{0};
    });
  if (loop && AMessage == WM_TIMER)
    return RunGuarded([loop, AWParam] {
      loop->Tick(AWParam);
      return LRESULT{0};
    });
  return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}
