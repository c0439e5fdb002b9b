// How the sandbox serves the install package: plainly or with one of the
// faults a real download meets. Parsed from the mode words of the command
// line and of the control address "/_sandbox/fault?mode=...".
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "fixtures/TestServer.h"

struct TPackageFault {
  std::string Mode = "none";
  std::size_t After = 0;  // reset/truncate/stall: bytes sent first; 0 = half the package
  std::size_t DripChunk = 16384;
  std::chrono::milliseconds DripDelay{50};
  int DripSeconds = 0;  // > 0: the chunk is sized so the whole package takes about this long

  // Every mode word the sandbox knows, in the order the help lists them.
  static const std::vector<std::string>& Modes();
  static bool IsKnownMode(const std::string& mode);

  // "refuse" closes the connection without any answer; the test server's
  // routes cannot do that, so the sandbox handles it itself.
  bool Refuses() const { return Mode == "refuse"; }

  // The route that plays this fault with the package's bytes (not for "refuse").
  fixtures::Route RouteFor(const std::string& package) const;
};
