// Every event handler runs through here, whichever backend delivered the
// event: an exception that escapes a handler goes to the application's
// exception hook (the crash report) instead of ending the program. UI thread.
#pragma once

#include <exception>
#include <functional>

#include "platform/Exception.h"

using TExceptionHook = std::function<void(const std::exception& E)>;

// What the hook receives for something thrown that is no std::exception.
TW_DECLARE_EXCEPTION(EUnknownException, Exception)

// Installs the hook (empty: exceptions are dropped); returns the previous one.
TExceptionHook SetApplicationExceptionHook(TExceptionHook AHook);

// Runs AHandler; an exception of any kind that escapes it reaches the hook.
// Never raises.
void RunEventHandler(const std::function<void()>& AHandler) noexcept;
