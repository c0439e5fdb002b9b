// The last-chance handler of faults that are no C++ exception (an access
// violation, a stack overflow): the crash report goes to analytics as a C++
// exception's does, then the process ends with the fault's code, so neither
// the system's error box nor a silent loss of the report follows. Installed
// once, first thing on the UI thread; the filter runs on the faulting thread.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

// The report's class name for a structured exception code (EAccessViolation
// for 0xC0000005, ...); EExternalException for a code without its own name.
std::string FaultClassName(DWORD ACode);

// Installs CrashFilter as the process's unhandled-exception filter; its
// report waits at most AReportBudget.
void InstallCrashFilter(std::chrono::milliseconds AReportBudget);

// Reports the fault once and ends the process with its code; a fault inside
// the report itself ends the process at once with the first fault's code.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* AException);
