// Ending the own process at once (no destructors, no cleanup), the way every
// orderly end of the wizard leaves. Tests replace the terminator to observe it.
#pragma once

#include <functional>

// Ends the process with the exit code; returns only when a test replaced it.
void TerminateOwnProcess(int AExitCode);

// Replaces the terminator (null restores the real one). Returns the previous.
using TProcessTerminator = std::function<void(int AExitCode)>;
TProcessTerminator SetProcessTerminator(TProcessTerminator ATerminator);

// The real terminator: flushes the C streams and ends the process with the
// code, running no destructor and no exit handler, so threads still running
// (ad fetches, the analytics sender) are neither joined nor torn down under
// us. Implemented once per edition.
[[noreturn]] void EndOwnProcessAtOnce(int AExitCode);
