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
  return {};
}

INSTANTIATE_TEST_SUITE_P(WinInet, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
