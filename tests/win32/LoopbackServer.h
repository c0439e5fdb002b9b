// An HTTP server on 127.0.0.1, on a port the system picks, served by a thread
// of the test process itself: what the Windows suites' WinInet requests talk
// to. Add routes through Routes() before Start(); the destructor stops the
// server and joins its thread.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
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

 private:
  httplib::Server FServer;
  std::thread FThread;
  int FPort = 0;
};

// A port on 127.0.0.1 on which nothing listens: the system hands it out, and
// it is let go at once.
int ClosedLoopbackPort();

// A server for what an HTTP library will not do on purpose: each connection
// gets AHead and then ABody, after which the connection is closed, reset or
// held open and silent until the server goes. Serves one connection at a time
// on 127.0.0.1, on a port the system picks.
class FaultServer {
 public:
  enum class TEnd { Close, Reset, Hold };
  FaultServer(std::string AHead, std::string ABody, TEnd AEnd);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  int Port() const { return FPort; }
  int Accepted() const { return FAccepted.load(); }

 private:
  void Serve();

  const std::string FHead, FBody;
  const TEnd FEnd;
  std::uintptr_t FListener = 0;
  int FPort = 0;
  std::atomic<int> FAccepted{0};
  std::mutex FLock;
  std::condition_variable FStopped;
  bool FStopping = false;
  std::thread FThread;
};
