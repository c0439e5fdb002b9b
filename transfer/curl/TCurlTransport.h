// The Linux edition's HTTP transport over libcurl. Each run drives one
// transfer in a multi loop of its own, so a Close from another thread ends it
// within milliseconds in every phase: our own name look-up (on a thread the run
// may leave behind), connect, TLS handshake, waiting for the status, body. A
// connected run that receives no byte for the receive time-out fails with
// 12002. HTTP/1.1 only, http and https only (redirects too), the profile's
// extra CA file trusted next to the system's; libcurl's failures become
// WinInet's numbers with our texts.
#pragma once

#include <memory>
#include <string>

#include "transfer/IHttpTransport.h"

class TCurlTransport : public IHttpTransport {
 public:
  std::unique_ptr<IHttpRun> NewRun() override;
  // Our text for ACode (GetWinInetErrorText's).
  std::string ErrorText(std::int32_t ACode) override;
};

// Installs the process-lifetime curl transport (the edition's start-up, tests' mains).
void InstallCurlTransport();
