/*
 * Turns a fault mode word and its settings into the route the test server plays. RouteFor starts
 * from a plain download and each branch changes just what its fault needs, so "none" and
 * unrecognised words serve the package normally. "refuse" would do so too, which is why callers
 * test Refuses() first.
 */
#include "TPackageFault.h"

#include <algorithm>

const std::vector<std::string>& TPackageFault::Modes() {
  static const std::vector<std::string> modes = {"none", "refuse", "reset", "truncate", "stall",    "drip",
                                                 "404",  "500",    "204",   "206",      "nolength", "auth"};
  return modes;
}

bool TPackageFault::IsKnownMode(const std::string& mode) {
  const auto& modes = Modes();
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

fixtures::Route TPackageFault::RouteFor(const std::string& package) const {
  using fixtures::Fault;
  fixtures::Route route;
  route.Body = package;
  route.ContentType = "application/octet-stream";
  // For a 1000-byte package, After = 0 gives 500 and After = 5000 is capped at 1000.
  route.FaultAfter = After > 0 ? std::min(After, package.size()) : package.size() / 2;
  if (Mode == "reset") {
    route.FaultMode = Fault::Reset;
  } else if (Mode == "truncate") {
    route.FaultMode = Fault::Truncate;
  } else if (Mode == "stall") {
    route.FaultMode = Fault::Stall;
  } else if (Mode == "drip") {
    route.FaultMode = Fault::Drip;
    route.DripDelay = DripDelay;
    route.DripChunk = DripChunk;
    if (DripSeconds > 0 && DripDelay.count() > 0) {
      // With 10 seconds and a 50 ms delay there are 200 steps, and 1,000,001 bytes round up to
      // chunks of 5001. The lower bounds of 1 prevent a division by zero when the delay exceeds
      // the whole duration, and a zero chunk for an empty package.
      const std::size_t steps = std::max<std::size_t>(1, DripSeconds * 1000 / DripDelay.count());
      route.DripChunk = std::max<std::size_t>(1, (package.size() + steps - 1) / steps);
    }
  } else if (Mode == "nolength") {
    route.FaultMode = Fault::NoContentLength;
  } else if (Mode == "auth") {
    route.FaultMode = Fault::Challenge;
    route.User = "sandbox";
    route.Password = "sandbox";
  } else if (Mode == "404" || Mode == "500") {
    route.Status = std::stoi(Mode);
    route.ContentType = "text/html";
    route.Body = "<html><body><h1>" + Mode + "</h1><p>The sandbox was told to fail the package.</p></body></html>";
  } else if (Mode == "204") {
    route.Status = 204;
    route.Body.clear();
  } else if (Mode == "206") {
    // A partial answer to a request that asked for no range.
    route.Status = 206;
    // 1000 bytes give "bytes 0-999/1000"; the empty check stops the unsigned size from wrapping
    // below zero.
    route.Headers["Content-Range"] =
        "bytes 0-" + std::to_string(package.empty() ? 0 : package.size() - 1) + "/" + std::to_string(package.size());
  }
  return route;
}
