// The transport contract, passed by the Linux edition's libcurl transport.
#include <cstdlib>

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

void ContractProxy(const std::string& AProxyUrl) {
  // libcurl takes its proxy from the environment, as the transport lets it.
  for (const char* name : {"no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  if (AProxyUrl.empty())
    unsetenv("http_proxy");
  else
    setenv("http_proxy", AProxyUrl.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Curl, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
