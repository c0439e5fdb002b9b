#include "LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <memory>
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

void LoopbackServer::ServeChunked(const std::string& APath, const std::string& ABody, std::size_t AChunk) {
  // The provider runs after the handler has returned: it shares the body.
  const auto body = std::make_shared<const std::string>(ABody);
  FServer.Get(APath, [body, AChunk](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider(
        "application/octet-stream", [body, AChunk](std::size_t offset, httplib::DataSink& sink) {
          if (offset < body->size()) return sink.write(body->data() + offset, std::min(AChunk, body->size() - offset));
          sink.done();
          return true;
        });
  });
}

LoopbackServer::~LoopbackServer() {
  if (!FThread.joinable()) return;
  FServer.stop();
  FThread.join();
}

int ClosedLoopbackPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(probe);
  return ntohs(address.sin_port);
}
