// The transport contract, passed by the Linux edition's libcurl transport.
#include "transfer/TransportContract.h"
#include "transfer/curl/TCurlTransport.h"

IHttpTransport& ContractTransport() {
  static TCurlTransport transport;
  return transport;
}

std::string ContractException(const std::string&) { return {}; }

INSTANTIATE_TEST_SUITE_P(Curl, TransportContract, testing::ValuesIn(ContractCases()), ContractCaseName);
