// A TCP server that accepts every connection, reads what it is sent and never
// answers: an ad server that hangs. Serves on its own thread until destroyed.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class TSilentServer {
 public:
  // Listens on AHost (an IPv4 address) and APort; Error() tells why not.
  TSilentServer(const std::string& AHost, int APort);
  ~TSilentServer();
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;

  bool IsListening() const { return FListener >= 0; }
  const std::string& Error() const { return FError; }
  // Connections accepted so far.
  int Accepted() const { return FAccepted.load(); }

 private:
  void Serve();

  int FListener = -1;
  int FStopPipe[2] = {-1, -1};
  std::atomic<int> FAccepted{0};
  std::string FError;
  std::thread FThread;
};
