#include "LoopbackServer.h"

#include <chrono>
#include <stdexcept>

void LoopbackServer::Start() {
  // WinInet keeps an idle connection open after its handles close, and the
  // server's stop waits for an idle connection to time out (seconds): one
  // request per connection leaves nothing to wait for.
  FServer.set_keep_alive_max_count(1);
  FPort = FServer.bind_to_any_port("127.0.0.1");
  if (FPort <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  FThread = std::thread([this] { FServer.listen_after_bind(); });
  // stop() before the accept loop runs would be lost and leave the thread
  // serving forever, so the server is only handed out once it runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!FServer.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("loopback server: did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  if (!FThread.joinable()) return;
  FServer.stop();
  FThread.join();
}
