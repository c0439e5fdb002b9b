/*
 * Runs each name look-up on a detached thread and lets the request wait for a limited time or give
 * up at once. Start hands resolver, host and port to the thread, and both sides share one
 * TPendingLookup, whose lock guards the flags and the hand-over of the addresses. The process-wide
 * resolver sits behind a lock of its own. The free functions at the end recognise literal
 * addresses, build libcurl's resolve entry and read the proxy variables.
 */
#include "transfer/curl/uHostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <thread>

namespace {

class TSystemResolver : public IHostResolver {
 public:
  std::vector<std::string> Resolve(const std::string& Host, int Port) override {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a fixed socket type getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<std::string> out;
    if (getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found) != 0) return out;
    for (const addrinfo* a = found; a; a = a->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* raw = a->ai_family == AF_INET6
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
      if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) && inet_ntop(a->ai_family, raw, text, sizeof text)) {
        std::string address(text);
        bool seen = false;
        // A repeated address is dropped and the first one keeps its place, so the system's order
        // of preference survives.
        for (const auto& known : out) seen = seen || known == address;
        if (!seen) out.push_back(std::move(address));
      }
    }
    freeaddrinfo(found);
    return out;
  }
};

std::mutex& ResolverLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<IHostResolver>& ResolverSlot() {
  static std::shared_ptr<IHostResolver> resolver;
  return resolver;
}

bool NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

void SetHostResolver(std::shared_ptr<IHostResolver> resolver) {
  std::lock_guard lock(ResolverLock());
  ResolverSlot() = std::move(resolver);
}

std::shared_ptr<IHostResolver> CurrentHostResolver() {
  std::lock_guard lock(ResolverLock());
  // The system resolver is made on first use, and again after SetHostResolver was given null.
  // Callers share ownership, so a resolver that is replaced meanwhile lives on until its look-ups
  // end.
  if (!ResolverSlot()) ResolverSlot() = std::make_shared<TSystemResolver>();
  return ResolverSlot();
}

std::shared_ptr<TPendingLookup> TPendingLookup::Start(std::shared_ptr<IHostResolver> resolver, std::string host,
                                                      int port) {
  auto lookup = std::make_shared<TPendingLookup>();
  // Detached on purpose: getaddrinfo cannot be interrupted, and nobody may
  // have to wait for it. The thread holds what it uses.
  std::thread([lookup, resolver = std::move(resolver), host = std::move(host), port] {
    std::vector<std::string> addresses;
    try {
      addresses = resolver->Resolve(host, port);
    } catch (...) {
      // An exception leaving the thread would end the process, so a throwing resolver counts as a
      // name that is not known.
      addresses.clear();
    }
    {
      std::lock_guard lock(lookup->FLock);
      lookup->FDone = true;
      // Written this once, under the lock; after WaitFor returned true nothing changes it, which
      // is why Addresses can do without the lock.
      lookup->FAddresses = std::move(addresses);
    }
    lookup->FChanged.notify_all();
  }).detach();
  return lookup;
}

bool TPendingLookup::WaitFor(int milliseconds) {
  std::unique_lock lock(FLock);
  FChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FDone || FWoken; });
  // A Wake wins over an answer that is already there, and FWoken is not reset, so later waits
  // return false at once.
  return FDone && !FWoken;
}

void TPendingLookup::Wake() {
  {
    std::lock_guard lock(FLock);
    FWoken = true;
  }
  FChanged.notify_all();
}

bool IsAddressLiteral(const std::string& host) {
  std::string bare = host;
  // inet_pton does not accept brackets, so [::1] is tested as ::1.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, bare.c_str(), buffer) == 1 || inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

std::string ResolveEntry(const std::string& host, int port, const std::vector<std::string>& addresses) {
  std::string entry = host + ":" + std::to_string(port) + ":";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) entry += ',';
    const bool v6 = addresses[i].find(':') != std::string::npos;
    entry += v6 ? "[" + addresses[i] + "]" : addresses[i];
  }
  return entry;
}

std::string EnvironmentProxy(bool secure) {
  // A superset of the names libcurl reads, in its order: when in doubt, it resolves.
  const char* names[] = {secure ? "https_proxy" : "http_proxy", secure ? "HTTPS_PROXY" : "HTTP_PROXY", "all_proxy",
                         "ALL_PROXY"};
  // A variable that is set but empty counts as unset, and the search goes on to the next name.
  for (const char* name : names)
    if (NonEmptyVariable(name)) return std::getenv(name);
  return std::string();
}

bool EnvironmentNamesProxy(bool secure) { return !EnvironmentProxy(secure).empty(); }
