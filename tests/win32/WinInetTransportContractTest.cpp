// The transport contract, passed by the Windows edition's WinInet transport,
// cross-built and run under Wine.
#include <windows.h>

#include <memory>

#include "transfer/TransportContract.h"
#include "transfer/wininet/WinInetTransport.h"

namespace {

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

IHttpTransport& ContractTransport(TContractPrompt APrompt) {
  // A transport per case: its asker is fixed when it is made.
  static std::unique_ptr<TWinInetTransport> transport;
  transport = std::make_unique<TWinInetTransport>(std::move(APrompt));
  return *transport;
}

std::string ContractException(const std::string& ACaseName) {
  // Wine's wininet.dll ends a send whose response head never comes as an
  // aborted connection (12030), where Windows reports its receive time-out
  // (12002). The run still fails with a text; only the number differs.
  if (ACaseName == "stall in the head past the time-out" && UnderWine())
    return "Wine reports a head that never comes as 12030, not 12002";
  // The transport opens its sessions with the system's proxy settings
  // (INTERNET_OPEN_TYPE_PRECONFIG), which are the Wine prefix's, shared by
  // every suite that runs in it at the same time; a suite that pointed them at
  // its own proxy would send the others' requests there. The proxy's login
  // goes through the same AskCredentials as a server's, with the proxy's options.
  if (ACaseName.rfind("407 from the proxy", 0) == 0)
    return "the proxy is the system's setting, shared by the suites in the prefix";
  return {};
}

void ContractProxy(const std::string&) {}

INSTANTIATE_TEST_SUITE_P(WinInet, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
