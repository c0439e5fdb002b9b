// Blocking work kept off the UI thread while the window stays alive: the
// work runs on a worker and the UI thread handles messages until it ends.
// UI thread only; needs the message loop installed.
#pragma once

#include <functional>

// Runs AWork on a new thread and returns once it has ended, handling messages
// meanwhile. An exception AWork raises is raised here again; one from starting
// the thread too.
void RunOnWorkerHandlingMessages(const std::function<void()>& AWork);
