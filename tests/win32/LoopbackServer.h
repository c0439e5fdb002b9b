// An HTTP server on 127.0.0.1, on a port the system picks, served by a thread
// of the test process itself: what the Windows suites' WinInet requests talk
// to. Add routes through Routes() before Start(); the destructor stops the
// server and joins its thread.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>
#include <thread>

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& Routes() { return FServer; }
  // Returns once the server accepts connections; raises std::runtime_error
  // when it cannot bind or does not come up.
  void Start();
  int Port() const { return FPort; }
  // Adds a GET route that sends ABody in pieces of AChunk bytes, chunk-encoded,
  // so that a client meets many chunks and many reads.
  void ServeChunked(const std::string& APath, const std::string& ABody, std::size_t AChunk);

 private:
  httplib::Server FServer;
  std::thread FThread;
  int FPort = 0;
};

// A port on 127.0.0.1 on which nothing listens: the system hands it out, and
// it is let go at once.
int ClosedLoopbackPort();
