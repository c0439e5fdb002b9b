#include "platform/ProcessExit.h"

#include <windows.h>

#include <cstdio>

void EndOwnProcessAtOnce(int AExitCode) {
  std::fflush(nullptr);
  // Not ExitProcess: that would tear down threads still running (ad fetches,
  // the analytics sender) inside their calls and run every DLL's detach.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(AExitCode));
  // TerminateProcess of the own process does not return; this is the guard.
  ExitProcess(static_cast<UINT>(AExitCode));
}
