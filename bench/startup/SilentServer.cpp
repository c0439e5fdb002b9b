/*
 * One thread polls a stop pipe, the listening socket and the accepted clients together, reading
 * and dropping what clients send without ever replying. The constructor starts that thread only
 * once the socket and pipe are ready; the destructor wakes it through the pipe.
 */
#include "SilentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

TSilentServer::TSilentServer(const std::string& AHost, int APort) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(APort));
  // Only dotted IPv4 text passes; a name such as "localhost" is refused, not resolved.
  if (inet_pton(AF_INET, AHost.c_str(), &address.sin_addr) != 1) {
    FError = "not an IPv4 address: " + AHost;
    return;
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0 || pipe2(FStopPipe, O_CLOEXEC) != 0) {
    FError = "cannot listen on " + AHost + ":" + std::to_string(APort) + ": " + std::strerror(errno);
    if (listener >= 0) close(listener);
    return;
  }
  // Set before the thread starts, because Serve reads it, and only on success, so IsListening
  // stays false after a failure.
  FListener = listener;
  FThread = std::thread([this] { Serve(); });
}

TSilentServer::~TSilentServer() {
  if (FThread.joinable()) {
    // Serve polls without a timeout, so a byte must wake it; joining first keeps the descriptors
    // open while it uses them.
    const char stop = 0;
    if (write(FStopPipe[1], &stop, 1) != 1) {
    }
    FThread.join();
  }
  for (int fd : {FListener, FStopPipe[0], FStopPipe[1]})
    if (fd >= 0) close(fd);
}

void TSilentServer::Serve() {
  // Slots 0 and 1 are fixed; clients start at 2.
  std::vector<pollfd> fds = {{FStopPipe[0], POLLIN, 0}, {FListener, POLLIN, 0}};
  char scratch[4096];
  while (true) {
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      const int client = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        fds.push_back({client, POLLIN, 0});
        ++FAccepted;
      }
    }
    // Requests are swallowed; a connection the client closed is let go.
    for (std::size_t i = 2; i < fds.size();) {
      if (fds[i].revents && read(fds[i].fd, scratch, sizeof scratch) <= 0) {
        close(fds[i].fd);
        // The next client slides into slot i, so i stays put.
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  for (std::size_t i = 2; i < fds.size(); ++i) close(fds[i].fd);
}
