/*
 * Flushes C output streams, then ends the process without exit handlers.
 */
#include "platform/ProcessExit.h"

#include <unistd.h>

#include <cstdio>

void EndOwnProcessAtOnce(int AExitCode) {
  std::fflush(nullptr);
  _exit(AExitCode);
}
