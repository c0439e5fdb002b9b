// Ending the own process at once (no destructors, no cleanup), the way every
// orderly end of the wizard leaves. Tests replace the terminator to observe it.
#pragma once

#include <functional>

// Ends the process with the exit code; returns only when a test replaced it.
void TerminateOwnProcess(int exitCode);

// Replaces the terminator (null restores the real one). Returns the previous.
using TProcessTerminator = std::function<void(int exitCode)>;
TProcessTerminator SetProcessTerminator(TProcessTerminator terminator);
