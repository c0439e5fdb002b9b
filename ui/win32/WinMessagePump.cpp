/*
 * Takes one message off the thread's queue, waiting or not, and dispatches it unless it is
 * WM_QUIT.
 */
#include "ui/win32/WinMessagePump.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<bool> gQuit{false};
}  // namespace

TPumped PumpMessage(bool AWait) {
  MSG message;
  if (AWait) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return TPumped::pmNone;
    if (got == 0) {
      gQuit = true;
      return TPumped::pmQuit;
    }
  } else {
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return TPumped::pmNone;
    // GetMessageW reports WM_QUIT by returning 0, but PeekMessageW returns it like any other
    // message.
    if (message.message == WM_QUIT) {
      gQuit = true;
      return TPumped::pmQuit;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return TPumped::pmHandled;
}

bool QuitReceived() { return gQuit; }
