// What every HTTP transport must do, written once against IHttpTransport and
// run through the request's own steps (PerformRun): the status table, bodies
// with and without a length, chunked, cut short, reset, stalled in the head or
// the body past the receive time-out, a slow drip that must pass, redirects
// followed, a server's and a proxy's logins asked for (wrong then right,
// declined), a close from
// another thread in each phase, https with a certificate for another name
// and from an authority not trusted (and the test authority trusted), and the
// number and non-empty text of every failure.
//
// Each backend's suite instantiates it with testing::ValuesIn(ContractCases())
// and defines the two functions below; a case a backend cannot pass is named
// in its ContractException with the reason, and reported as skipped with it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/FaultReplyServer.h"
#include "transfer/IHttpTransport.h"

struct TContractCase {
  std::string Name{};
  fixtures::FaultReply Reply{};
  // The first server redirects here with this status (0: no redirect).
  int RedirectStatus = 0;
  // Success: the body expected. Failure: the error numbers the transport may
  // give (0: a refused status, whose text is StatusText).
  std::string Body{};
  std::vector<int> Codes{};
  std::string StatusText{};
  // The stand-in prompt's answers to a 401 or 407 ("" declines), in order.
  std::vector<std::string> Logins{};
  // The server is the proxy the run goes through, to a host only it knows.
  bool ViaProxy = false;
};

// The stand-in for the user at a 401 or 407: true with a login to send it,
// false to decline.
using TContractPrompt = std::function<bool(int AStatus, std::string& AUser, std::string& APassword)>;

std::vector<TContractCase> ContractCases();
std::string ContractCaseName(const testing::TestParamInfo<TContractCase>& AInfo);

// The backend under test, with APrompt answering its logins (none: no
// prompt), and why it cannot pass a case (empty: it must).
IHttpTransport& ContractTransport(TContractPrompt APrompt);
std::string ContractException(const std::string& ACaseName);
// Sends the runs that follow through the proxy at AProxyUrl (empty: none).
void ContractProxy(const std::string& AProxyUrl);

class TransportContract : public testing::TestWithParam<TContractCase> {};

// The certificate cases, against https servers that with_tls_servers.sh runs
// beside the suite and names in the environment.
struct TTlsCase {
  std::string Name{};
  std::string Host{};
  const char* PortVariable = nullptr;
  // Success: the body expected. Failure (Body empty): the number Windows gives.
  std::string Body{};
  int Code = 0;
};

// Test names carry the case; its bytes say nothing.
inline void PrintTo(const TTlsCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

std::vector<TTlsCase> TlsCases();
std::string TlsCaseName(const testing::TestParamInfo<TTlsCase>& AInfo);

// Makes the backend trust the authority in the PEM file ACaFile for the rest
// of the run; empty when it does, else why it cannot.
std::string ContractTrust(const std::string& ACaFile);
// The number the backend gives in the case ACaseName, a certificate fault that
// Windows reports as AWindowsCode; where it differs, the backend says why.
int ContractCertificateCode(const std::string& ACaseName, int AWindowsCode);

class TransportTlsContract : public testing::TestWithParam<TTlsCase> {};
