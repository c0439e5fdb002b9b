// The transport contract, passed by the Linux edition's libcurl transport.
#include <cstdlib>
#include <filesystem>

#include "ProductSettings.h"

#include "transfer/TransportContract.h"
#include "transfer/curl/ICredentialsPrompt.h"
#include "transfer/curl/TCurlTransport.h"

namespace {

class TStandInPrompt : public ICredentialsPrompt {
 public:
  explicit TStandInPrompt(TContractPrompt APrompt) : FPrompt(std::move(APrompt)) {}
  bool AskCredentials(int AStatus, const std::string&, std::string& AUser, std::string& APassword) override {
    return FPrompt(AStatus, AUser, APassword);
  }

 private:
  TContractPrompt FPrompt;
};

}  // namespace

IHttpTransport& ContractTransport(TContractPrompt APrompt) {
  static TCurlTransport transport;
  SetCredentialsPrompt(std::make_shared<TStandInPrompt>(std::move(APrompt)));
  return transport;
}

std::string ContractException(const std::string&) { return {}; }

std::string ContractTrust(const std::string& ACaFile) {
  // The transport's one extra authority is the build's, fixed when it is made.
  std::error_code error;
  const std::string extra = ProductSettings::ExtraCaFile;
  if (!extra.empty() && std::filesystem::equivalent(extra, ACaFile, error)) return {};
  return "the transport trusts only its build's extra authority, and this build's is not the test one";
}

// libcurl's verdict on a certificate does not tell a wrong name from an
// unknown authority in a way the transport maps: both are a secure failure.
int ContractCertificateCode(const std::string&, int) { return 12175; }

void ContractProxy(const std::string& AProxyUrl) {
  // libcurl takes its proxy from the environment, as the transport lets it.
  for (const char* name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  if (AProxyUrl.empty())
    unsetenv("http_proxy");
  else
    setenv("http_proxy", AProxyUrl.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Curl, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
INSTANTIATE_TEST_SUITE_P(Curl, TransportTlsContract, testing::ValuesIn(TlsCases()), TlsCaseName);
