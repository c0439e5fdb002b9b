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

FaultServer::FaultServer(std::string AHead, std::string ABody, TEnd AEnd)
    : FHead(std::move(AHead)), FBody(std::move(ABody)), FEnd(AEnd) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("fault server: cannot listen on 127.0.0.1");
  FListener = listener;
  FPort = ntohs(address.sin_port);
  FThread = std::thread([this] { Serve(); });
}

FaultServer::~FaultServer() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FStopping = true;
  }
  FStopped.notify_all();
  FThread.join();
  closesocket(static_cast<SOCKET>(FListener));
}

void FaultServer::Serve() {
  const SOCKET listener = static_cast<SOCKET>(FListener);
  for (;;) {
    {
      const std::lock_guard<std::mutex> guard(FLock);
      if (FStopping) return;
    }
    // Polled, so that the destructor's stop is seen without a connection.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener, &ready);
    timeval wait{0, 50000};
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
    const SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    ++FAccepted;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string reply = FHead + FBody;
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    if (FEnd == TEnd::Hold) {
      std::unique_lock<std::mutex> guard(FLock);
      FStopped.wait(guard, [this] { return FStopping; });
    } else if (FEnd == TEnd::Reset) {
      // A zero linger makes the close send RST instead of FIN.
      const linger abort{1, 0};
      setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    } else {
      shutdown(client, SD_SEND);
    }
    closesocket(client);
  }
}
