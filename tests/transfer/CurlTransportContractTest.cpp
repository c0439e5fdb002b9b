// The transport contract, passed by the Linux edition's libcurl transport.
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

INSTANTIATE_TEST_SUITE_P(Curl, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
