/*
 * Sends a log line to standard error behind a fixed prefix.
 */
#include "platform/DebugLog.h"

#include <cstdio>

void WriteSystemDebugLog(const std::string& ALine) {
  std::fprintf(stderr, "QuaylineManagerSetup: %s\n", ALine.c_str());
}
