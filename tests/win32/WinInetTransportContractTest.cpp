// The transport contract, passed by the Windows edition's WinInet transport,
// cross-built and run under Wine.
#include <windows.h>
#include <wininet.h>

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

void ContractProxy(const std::string& AProxyUrl) {
  // The transport opens its sessions with the system's proxy settings
  // (INTERNET_OPEN_TYPE_PRECONFIG): the case sets them for the process, as a
  // user's proxy configuration would be. The suite runs in a Wine prefix of
  // its own, since the settings are the prefix's.
  std::wstring server = AProxyUrl.empty() ? std::wstring() : std::wstring(AProxyUrl.begin(), AProxyUrl.end());
  if (server.rfind(L"http://", 0) == 0) server.erase(0, 7);
  INTERNET_PER_CONN_OPTIONW options[2] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[0].Value.dwValue = server.empty() ? PROXY_TYPE_DIRECT : (PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY);
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[1].Value.pszValue = server.empty() ? nullptr : server.data();
  INTERNET_PER_CONN_OPTION_LISTW list = {};
  list.dwSize = sizeof list;
  list.dwOptionCount = 2;
  list.pOptions = options;
  ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list)) << GetLastError();
  InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(WinInet, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
