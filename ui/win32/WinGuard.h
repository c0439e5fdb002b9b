// Window procedures do their work through here: whatever escapes reaches the
// application's exception hook (RunEventHandler) instead of the system code
// that called the procedure, which cannot unwind C++ frames. UI thread.
#pragma once

#include <windows.h>

#include "ui/EventHandler.h"

// ABody returns the message's result; AOnFailure stands in when it raised.
template <class TBody>
LRESULT RunGuarded(TBody&& ABody, LRESULT AOnFailure = 0) noexcept {
  LRESULT result = AOnFailure;
  // Two references fit in std::function's own storage: no allocation per message.
  RunEventHandler([&result, &ABody] { result = ABody(); });
  return result;
}
