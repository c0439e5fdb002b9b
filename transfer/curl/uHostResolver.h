// Name look-ups for requests, on threads a request may leave behind: a cancel
// never waits for a resolver that is still asking. The resolver itself blocks;
// it is called on a detached thread of its own, never on the request's thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IHostResolver {
 public:
  virtual ~IHostResolver() = default;
  // The numeric addresses of host (IPv6 without brackets); empty when the name
  // is not known. May block for as long as the look-up takes.
  virtual std::vector<std::string> Resolve(const std::string& Host, int Port) = 0;
};

// Process-wide resolver; null restores the system's (getaddrinfo).
void SetHostResolver(std::shared_ptr<IHostResolver> resolver);
std::shared_ptr<IHostResolver> CurrentHostResolver();

// One look-up in flight, shared by the request that waits and the thread that
// asks; whichever lets go last frees it. Waits are woken by Wake at once.
class TPendingLookup {
 public:
  static std::shared_ptr<TPendingLookup> Start(std::shared_ptr<IHostResolver> resolver, std::string host, int port);

  // Waits at most milliseconds for the answer or a Wake; true once answered.
  bool WaitFor(int milliseconds);
  // Any thread: ends a wait now; the answer, when it comes, is dropped.
  void Wake();
  // The answer; valid once WaitFor returned true.
  const std::vector<std::string>& Addresses() const { return FAddresses; }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FDone = false;
  bool FWoken = false;
  std::vector<std::string> FAddresses;
};

// Whether host is written as an address (IPv4, or IPv6 with or without
// brackets), so that no look-up is needed.
bool IsAddressLiteral(const std::string& host);
// The transfer library's pre-resolved entry "host:port:addr[,addr...]", IPv6
// addresses in brackets.
std::string ResolveEntry(const std::string& host, int port, const std::vector<std::string>& addresses);
// Whether the environment names a proxy that a request of this kind may go
// through; the proxy's own host is then left to the transfer library.
bool EnvironmentNamesProxy(bool secure);
// The proxy that the environment names for a request of this kind, empty for none.
std::string EnvironmentProxy(bool secure);
