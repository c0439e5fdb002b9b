// The sandbox: one HTTP and one HTTPS loopback server that play every outside
// party of the wizard (package server, ad server, product and maker's sites,
// analytics collection) with the same routes. Thread-safe: the servers'
// threads answer requests while the owner reads hits and switches faults.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TPackageFault.h"
#include "fixtures/TestServer.h"

struct TSandboxSettings {
  int HttpPort = 0;  // 0: the system picks
  int TlsPort = 0;
  std::string CertFile, KeyFile;  // empty: no HTTPS server
  std::string Package;            // the install package's bytes (empty: 404)
  std::string Signature;          // its .minisig (empty: 404)
  TPackageFault Fault;
};

class TSandbox {
 public:
  explicit TSandbox(TSandboxSettings settings);
  ~TSandbox();
  TSandbox(const TSandbox&) = delete;
  TSandbox& operator=(const TSandbox&) = delete;

  // False with a reason when a server could not bind its port.
  bool IsRunning(std::string& error) const;
  int HttpPort() const;
  int TlsPort() const;

  void SetFault(const TPackageFault& fault);
  std::vector<std::string> Hits() const;  // "METHOD target" of each analytics hit
  long Views() const;
  // Every request of both servers, "http|https METHOD target", in order per server.
  std::vector<std::string> RequestLines() const;
  // The request lines not handed out by an earlier call (for a live log).
  std::vector<std::string> NewRequestLines();
  void Stop();

 private:
  void Install(fixtures::TestServer& server);
  void InstallPackage(fixtures::TestServer& server);

  TSandboxSettings FSettings;
  std::unique_ptr<fixtures::TestServer> FHttp, FTls;
  std::vector<std::string> FBanners;
  std::string FPixel;
  mutable std::mutex FMutex;
  TPackageFault FFault;
  std::vector<std::string> FHits;
  std::atomic<long> FViews{0};
  std::atomic<unsigned> FNextAd{0};
  std::size_t FLoggedHttp = 0, FLoggedTls = 0;
};
