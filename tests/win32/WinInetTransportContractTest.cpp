// The transport contract, passed by the Windows edition's WinInet transport,
// cross-built and run under Wine.
#include <windows.h>
#include <wincrypt.h>
#include <wininet.h>

#include <fstream>
#include <memory>
#include <sstream>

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
  // Wine's name check reads only the DNS names among a certificate's
  // alternative names, so an address is never matched and the sandbox's
  // certificate fails as 12038 when reached by 127.0.0.1 (Windows matches its
  // IP address entry). The same server by its host name passes under Wine.
  if (ACaseName == "https with the authority trusted" && UnderWine())
    return "Wine matches no IP address in a certificate's alternative names (12038)";
  return {};
}

std::string ContractTrust(const std::string& ACaFile) {
  // The machine's root store is the prefix's own (the suite runs in one of
  // its own), so the authority stays trusted there and nowhere else.
  std::ifstream file(ACaFile.rfind('/', 0) == 0 ? "Z:" + ACaFile : ACaFile, std::ios::binary);
  std::stringstream pem;
  pem << file.rdbuf();
  const std::string text = pem.str();
  if (text.empty()) return "the test authority " + ACaFile + " cannot be read";
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr))
    return "the test authority is no PEM certificate";
  std::string der(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                       reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
  HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!root) return "the machine's root store cannot be opened: " + std::to_string(GetLastError());
  const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                      size, CERT_STORE_ADD_USE_EXISTING, nullptr);
  const DWORD error = GetLastError();
  CertCloseStore(root, 0);
  if (!added) return "the test authority cannot be added to the machine's roots: " + std::to_string(error);
  return {};
}

int ContractCertificateCode(const std::string& ACaseName, int AWindowsCode) {
  // Wine's chain check asks for the revocation of a certificate that an
  // authority issued and, finding no way to learn it, reports that (12057,
  // ERROR_INTERNET_SEC_CERT_REV_FAILED) before the authority it does not trust;
  // a self-signed certificate has no issuer to ask and gets 12045. The run
  // still fails with a number and a text.
  if (ACaseName == "https with a certificate issued by an authority not trusted" && UnderWine()) return 12057;
  return AWindowsCode;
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
INSTANTIATE_TEST_SUITE_P(WinInet, TransportTlsContract, testing::ValuesIn(TlsCases()), TlsCaseName);
